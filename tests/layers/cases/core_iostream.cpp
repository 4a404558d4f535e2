#include <iostream>

void say() { std::cout << "hello"; }
