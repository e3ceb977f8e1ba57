#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: short sessions that reach each part of the program.

Each seed spells its steps with the helpers below, which produce the bytes the harness
reads (see byte_reader.h and run_steps.cpp): first the screen, the DPI and the show
command, then one step after another. Run it from anywhere; it rewrites corpus/.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v): return bytes([v & 0xFF])
def u16(v): return struct.pack('<H', v & 0xFFFF)
def i16(v): return struct.pack('<h', v)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def i32(v): return struct.pack('<i', v)
def u64(v): return struct.pack('<Q', v & (2**64 - 1))


# Screens: 0 1920x1080, 1 640x480, 2 401x300, 3 2560x1440. DPIs: 0 96, 1 120, 2 144,
# 3 168, 4 72, 5 240.
def setup(screen=0, dpi=0, show=1): return u8(screen) + u8(dpi) + u8(show)


# Elements: 0..2 mode cards, 3 Delay, 4 Format, 5 capture button, 6 settings button.
# Where: 0 left/top edge, 1 one before it, 2 last inside, 3 the exclusive edge, 4 middle.
def click(element, x=4, y=4, right=False, double=False):
    how = 15 if double else (7 if right else 0)
    return u8(0) + u8(1) + u8(element) + u8(x) + u8(y) + u8(1) + u8(1) + u8(how)


def click_raw(x, y): return u8(0) + u8(0) + i16(x) + i16(y) + u8(0)


def click_check_box(i): return u8(4) + i16(0) + i16(0) + u8(0) + u8(i) + u8(100) + u8(10) + u8(0)
def click_done(): return u8(4) + i16(0) + i16(0) + u8(1) + u8(40) + u8(10) + u8(0)


# Tray events through the host: 0 right click, 1 left click, 2 double click, 3 menu key, 4 key select.
def tray(kind, icon_id=None):
    ident = u8(1) if icon_id is None else u8(0) + u32(icon_id)
    return u8(7) + ident + i16(5) + i16(5) + u8(0) + u8(kind)


def main_target(): return u8(3) + u8(0)
def settings_target(): return u8(3) + u8(2)
def control_target(i): return u8(3) + u8(3) + u8(i)   # 0..2 check boxes, 3 Done, 4 the note
def null_target(): return u8(2)


def send(target, message, wparam=0, lparam=0, post=False):
    """A message without addresses in its arguments."""
    return u8(11 if post else 9) + target + u8(0) + u32(message) + u64(wparam) + u64(lparam) + \
        (u8(0) if message == 0x0112 else b'')


def send_text(target, message, text, post=False):
    """WM_SETTEXT and the like: a text the arena keeps."""
    units = text.encode('utf-16-le')
    return u8(11 if post else 9) + target + u8(0) + u32(message) + u8(0) + u8(1) + u8(len(text)) + units


def get_text(target, capacity):
    return u8(9) + target + u8(0) + u32(0x000D) + u8(capacity)


def tray_message(event_index, post=False):
    return u8(12) + u8(1) + u8(event_index) + u8(1) + u64(0) + u16(0) + u8(1 if post else 0)


def command(target_settings, index, post=False):
    return u8(13) + u8(0 if target_settings else 1) + u8(1) + u8(index) + u16(0) + u32(0) + u64(0) + \
        u8(1 if post else 0)


def open_menu(): return u8(14) + i16(10) + i16(10)
def menu_choose(text_index): return u8(14) + u8(0) + u8(text_index) + u8(0)   # 0 Open 1 Settings 2 Exit
def menu_cancel(): return u8(14) + u8(3)
def menu_escape(): return u8(14) + u8(4)
def menu_steal(): return u8(14) + u8(5)
def menu_keys(down=True): return u8(14) + u8(6) + u8(1 if down else 0)
def menu_enter(): return u8(14) + u8(7)


def wm(main, action): return u8(17) + u8(1 if main else 0) + u8(action)   # 0 close, 1 minimise, 2 restore


# Destroys the settings window (or, with control=0..4, one of its controls) behind the program's back.
def destroy_settings(control=None):
    if control is None:
        return u8(17) + u8(0) + u8(3) + u8(1)
    return u8(17) + u8(0) + u8(3) + u8(0) + u8(3) + u8(control)
def show_window(main_target_byte, command_): return u8(18) + u8(main_target_byte) + u8(command_)
def show_settings(): return u8(19)


def bad_window(source, call, extra=b''):
    """source: 0 null, 3 a live handle of another kind (a stock object)."""
    body = u8(0) if source == 0 else u8(3) + u8(0)
    return u8(20) + body + u8(call) + extra


def bad_menu(source, call, extra=b''):
    body = u8(0) if source == 0 else u8(3) + u8(1)
    return u8(21) + body + u8(call) + extra


def bad_gdi(as_dc, forged, call):
    if as_dc:
        return u8(22) + u8(1) + u8(2) + u8(0) + u64(forged) + u8(call)
    return u8(22) + u8(0) + u8(2) + u8(0) + u64(forged) + u8(call)


def own_objects(face=0, with_window=True):
    body = u32(0x336699) + u8(3) + u32(0x102030) + i16(-16) + u8(4) + u8(0) + u8(face) + u8(20) + u8(12)
    body += i16(1) + i16(2) + i16(40) + i16(30)
    body += u8(5) + b''.join(u16(c) for c in b'Hello') + u32(0x25)
    body += i16(8) + i16(8) + i16(0) + i16(0) + i16(10) + i16(10) + i16(2) + i16(2)
    body += u8(0) + u16(55)
    if with_window:
        body += u8(1) + u8(1) + u8(1) + i16(30) + i16(40) + u8(120) + u8(90) + u8(1)
    else:
        body += u8(0)
    return u8(23) + body


def geometry_invalidate(): return u8(24) + u8(0) + u8(0) + i16(0) + i16(0) + i16(50) + i16(50) + u8(1) + u8(0)
def post_quit(code): return u8(25) + i32(code)
def lose_display(): return u8(26) + u8(0)


SEEDS = {
    'start_and_exit': setup(),
    'every_element_96dpi': setup() + b''.join(click(e) for e in range(6)) + click(3) + click(3) + click(4) +
    click(6) + click_done(),
    'element_edges_144dpi': setup(dpi=2) + click(0, 0, 0) + click(0, 3, 4) + click(1, 0, 4) + click(3, 2, 2) +
    click(3, 3, 3) + click(5, 4, 3) + click(6, 2, 2) + click(6, 3, 4),
    'edges_120dpi_and_72dpi': setup(dpi=1) + click(2, 2, 2) + click(4, 0, 0) + click(4, 1, 1) + click_raw(-5, -5) +
    click_raw(32767, -32768),
    'tray_menu_open_settings_exit': setup() + wm(True, 0) + tray(2) + open_menu() + menu_choose(0) + open_menu() +
    menu_choose(1) + click_check_box(1) + click_check_box(0) + click_done() + open_menu() + menu_choose(2),
    'tray_events_every_kind': setup() + tray(0) + menu_cancel() + tray(1) + tray(3) + menu_escape() + tray(4) +
    tray(0, icon_id=9) + menu_steal() + tray(2),
    'menu_keyboard': setup() + open_menu() + menu_keys() + menu_keys() + menu_keys(False) + menu_enter() +
    open_menu() + menu_keys() + menu_escape(),
    'nested_menu_events': setup() + open_menu() + tray_message(1) + tray_message(0, post=True) + menu_cancel() +
    menu_cancel(),
    'destroy_by_hand_then_restart': setup() + send(main_target(), 0x0002) + click(3) + click(4),
    'posted_quit_then_restart': setup() + send(main_target(), 0x0012, wparam=7, post=True) + click(0),
    'post_quit_message': setup() + post_quit(-3) + click(5),
    'display_lost': setup() + lose_display() + click(1),
    'messages_to_settings_controls': setup() + show_settings() + send_text(control_target(0), 0x000C, 'Renamed') +
    get_text(control_target(0), 4) + get_text(control_target(4), 0) + send(control_target(1), 0x00F1, 1) +
    send(control_target(2), 0x0030, 0x123456789) + send(control_target(3), 0x0201) +
    send(control_target(3), 0x0202) + send(settings_target(), 0x0014, 0xDEAD) + wm(False, 0),
    'commands_by_hand': setup() + command(False, 0) + command(False, 1) + command(True, 3) + command(True, 4, True) +
    show_settings() + command(False, 2),
    'system_commands': setup() + send(main_target(), 0x0112, 0xF020) + send(main_target(), 0x0112, 0xF120) +
    send(main_target(), 0x0112, 0xF060) + wm(True, 1) + wm(True, 2) + show_window(0, 6) + show_window(0, 9),
    'bad_handles': setup() + bad_window(0, 0) + bad_window(0, 1, u8(5)) + bad_window(3, 2, u8(1) + u64(0)) +
    bad_window(3, 3, u8(1) + u64(0)) + bad_menu(0, 0) + bad_menu(3, 1) + bad_menu(0, 2, i16(3) + i16(3)) +
    bad_gdi(True, 0x0003000100000001, 0) + bad_gdi(False, 0x0004000200000001, 0) +
    bad_gdi(False, 0x0001000100000001, 1),
    'own_objects_and_stale_handles': setup() + own_objects() + own_objects(3, False) + bad_window(0, 0) +
    u8(20) + u8(1) + u8(0) + u8(0),
    'small_screen_negative_offsets': setup(screen=1) + click(6) + wm(False, 0) + click_raw(-100, 600),
    'tiny_screen_240dpi_minimised_start': setup(screen=2, dpi=5, show=6) + tray(2) + click(0) + click(5),
    'hidden_start_then_open': setup(show=0) + open_menu() + menu_choose(0) + click(1),
    'settings_destroyed_behind_its_back': setup() + show_settings() + destroy_settings(2) + click_check_box(2) +
    destroy_settings() + show_settings() + click(6) + open_menu() + menu_choose(1) + send(settings_target(), 0x0010),
    'repaint_and_sizes': setup(dpi=3) + geometry_invalidate() + u8(24) + u8(0) + u8(1) +
    u8(24) + u8(0) + u8(2) + i16(10) + i16(10) + i16(-20) + i16(300) + u32(0),
}


def main():
    corpus = os.path.join(HERE, 'corpus')
    os.makedirs(corpus, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(corpus, name), 'wb') as f:
            f.write(data)
    print(f'{len(SEEDS)} seeds written to {corpus}')


if __name__ == '__main__':
    main()
