// The input queues of the core, fed by a backend. Internal to platform/.
#pragma once

// buttons: bit 0 left, bit 1 right, bit 2 middle. wheel: -1 away from the user, +1 towards.
void input_mouse_event(int x, int y, int buttons, int wheel);
// ascii is the character code for character keys, 0 for extended keys (scan code then set).
void input_key_press(int ascii, int scan);
void input_key_release(int ascii, int scan);
void input_close_request();
void input_reset();
// How many times the program asked for input since start (for the headless scripts).
long input_poll_count();
