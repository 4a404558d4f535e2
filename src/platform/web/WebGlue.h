// SPDX-License-Identifier: GPL-2.0-or-later
// The program's calls to the page (kavrek-glue.js, linked into the game's
// module): what each does is told there.
#pragma once

extern "C" {
double kavrek_js_midnight_ms();
void kavrek_js_blit(const void* ptr, int y0, int y1);
void kavrek_js_row(int row, const char* text);
void kavrek_js_rows_done();
void kavrek_js_tell(const char* json);
void kavrek_js_announce(const char* text);
void kavrek_js_sound(const double* data, int count);
void kavrek_js_notice(const char* text);
void kavrek_js_shutdown();
int kavrek_js_hidden();
int kavrek_js_steady();
int kavrek_js_contrast();
int kavrek_js_next_key(char* key, int keySize, char* code, int codeSize);
void kavrek_js_sleep(double ms);
int kavrek_js_sample_rate();
double kavrek_js_replay_size();
void kavrek_js_replay_copy(char* to, double size);
void kavrek_js_replay_over(const char* problem, int stopped);
void kavrek_js_game_language(const char* tag);
}
