// The input queues of the core, fed by a backend. Internal to platform/.
#pragma once

// buttons: bit 0 left, bit 1 right, bit 2 middle. wheel: -1 away from the user, +1 towards.
void input_mouse_event(int x, int y, int buttons, int wheel);
// ascii is the character code for character keys, 0 for extended keys (scan code then set).
// key names the physical key (the backend's own number for it): its release names it again,
// whatever character it would report by then (Space let go with Ctrl held reports a zero).
void input_key_press(int ascii, int scan, int key);
void input_key_release(int key);
// The window lost the keyboard: releases made elsewhere will never arrive.
void input_keys_forget();
void input_close_request();
void input_reset();
// Events delivered since start (mouse, key presses and releases, close requests, keys
// forgotten): a loop that rests sees by it whether input came.
long input_event_count();
// Nothing for a loop to act on: the mouse queue and the typed keys (key_read) are empty, no
// button or key is held, no close request waits.
bool input_quiet();
// Something waits to be taken: a mouse event, a typed key (key_read) or a close request.
bool input_waiting();
// How many times the program asked for input since start (for the headless scripts).
long input_poll_count();

// Serves the window: pumps the backend, then ends the program on a close request as
// long as the program has never called close_requested.
void input_pump();
// One request for input by the program: counted, then input_pump.
void input_poll();
// Key presses delivered since start; key_wait watches it for a new press.
long input_key_press_count();
