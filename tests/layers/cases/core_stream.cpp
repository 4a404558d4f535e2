#include <cstdio>

void say() { std::fputs("hello", stderr); }
