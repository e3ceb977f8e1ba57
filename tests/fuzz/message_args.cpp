#include "message_args.h"

#include <cstring>

namespace fuzz {
namespace {

enum class Shape : uint8_t {
  creation,       // lParam: CREATESTRUCTW*
  text_in,        // lParam: a NUL-terminated string
  text_out,       // wParam: capacity in units, lParam: a buffer
  min_max,        // lParam: MINMAXINFO*
  window_pos,     // lParam: WINDOWPOS*
  calc_size,      // lParam: NCCALCSIZE_PARAMS* or RECT*
  rect,           // lParam: RECT*
  opaque_record,  // lParam: a record the layer has no use for; zeroed memory
  wparam_record,  // wParam and lParam: records (an edit control's selection words)
};

struct AddressMessage {
  UINT number;
  Shape shape;
};

// The platform's messages below WM_USER, and the button controls' own, whose arguments
// are addresses. The numbers are the platform's; the names are given beside each.
constexpr AddressMessage address_messages[] = {
    {WM_CREATE, Shape::creation},
    {WM_NCCREATE, Shape::creation},
    {WM_SETTEXT, Shape::text_in},
    {WM_GETTEXT, Shape::text_out},
    {0x001A, Shape::text_in},  // WM_SETTINGCHANGE
    {0x001B, Shape::text_in},  // WM_DEVMODECHANGE
    {WM_GETMINMAXINFO, Shape::min_max},
    {0x002B, Shape::opaque_record},  // WM_DRAWITEM
    {0x002C, Shape::opaque_record},  // WM_MEASUREITEM
    {0x002D, Shape::opaque_record},  // WM_DELETEITEM
    {0x0039, Shape::opaque_record},  // WM_COMPAREITEM
    {WM_WINDOWPOSCHANGING, Shape::window_pos},
    {WM_WINDOWPOSCHANGED, Shape::window_pos},
    {0x004A, Shape::opaque_record},  // WM_COPYDATA
    {0x004E, Shape::opaque_record},  // WM_NOTIFY
    {0x0053, Shape::opaque_record},  // WM_HELP
    {0x007C, Shape::opaque_record},  // WM_STYLECHANGING
    {0x007D, Shape::opaque_record},  // WM_STYLECHANGED
    {WM_NCCALCSIZE, Shape::calc_size},
    {0x0087, Shape::opaque_record},  // WM_GETDLGCODE
    {0x00B0, Shape::wparam_record},  // EM_GETSEL
    {0x00B2, Shape::rect},           // EM_GETRECT
    {0x00B3, Shape::rect},           // EM_SETRECT
    {0x00B4, Shape::rect},           // EM_SETRECTNP
    {0x00C2, Shape::text_in},        // EM_REPLACESEL
    {0x00C4, Shape::text_out},       // EM_GETLINE
    {0x0213, Shape::opaque_record},  // WM_NEXTMENU
    {0x0214, Shape::rect},           // WM_SIZING
    {0x0216, Shape::rect},           // WM_MOVING
    {0x0219, Shape::opaque_record},  // WM_DEVICECHANGE
    {0x0220, Shape::opaque_record},  // WM_MDICREATE
    {0x02E0, Shape::rect},           // WM_DPICHANGED
    {0x02E4, Shape::opaque_record},  // WM_GETDPISCALEDSIZE
    {0x030C, Shape::text_out},       // WM_ASKCBFORMATNAME
    {0x1601, Shape::opaque_record},  // BCM_GETIDEALSIZE
    {0x1602, Shape::opaque_record},  // BCM_SETIMAGELIST
    {0x1603, Shape::opaque_record},  // BCM_GETIMAGELIST
    {0x1604, Shape::rect},           // BCM_SETTEXTMARGIN
    {0x1605, Shape::rect},           // BCM_GETTEXTMARGIN
    {0x1607, Shape::opaque_record},  // BCM_SETSPLITINFO
    {0x1608, Shape::opaque_record},  // BCM_GETSPLITINFO
    {0x1609, Shape::text_in},        // BCM_SETNOTE
    {0x160A, Shape::text_out},       // BCM_GETNOTE
};

// Large enough for any record above on a 64-bit system.
constexpr size_t record_bytes = 256;

const AddressMessage* find_address_message(UINT message) {
  for (const AddressMessage& m : address_messages)
    if (m.number == message) return &m;
  return nullptr;
}

RECT rect_from(ByteReader& in) { return RECT{in.i32(), in.i32(), in.i32(), in.i32()}; }

}  // namespace

void* MessageArena::zeroed(size_t bytes) {
  const size_t words = (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
  blocks_.push_back(std::make_unique<uint64_t[]>(words));
  return blocks_.back().get();
}

WCHAR* MessageArena::keep_text(std::u16string text) {
  texts_.push_back(std::move(text));
  return texts_.back().data();
}

MessageArgs MessageArena::prepare(UINT message, HWND target, ByteReader& in) {
  MessageArgs args;
  const AddressMessage* shape = find_address_message(message);
  if (!shape) {
    args.wparam = static_cast<WPARAM>(in.u64());
    args.lparam = static_cast<LPARAM>(in.u64());
    return args;
  }
  switch (shape->shape) {
    case Shape::creation: {
      auto* record = static_cast<CREATESTRUCTW*>(zeroed(sizeof(CREATESTRUCTW)));
      record->lpCreateParams = creation_param_;
      record->x = in.i32();
      record->y = in.i32();
      record->cx = in.i32();
      record->cy = in.i32();
      record->style = static_cast<LONG>(in.u32());
      record->dwExStyle = in.u32();
      record->lpszName = keep_text(in.text(12));
      record->lpszClass = keep_text(in.text(12));
      record->hwndParent = in.flag() ? target : nullptr;
      args.lparam = reinterpret_cast<LPARAM>(record);
      break;
    }
    case Shape::text_in:
      args.wparam = static_cast<WPARAM>(in.u8());
      // A null text is allowed for WM_SETTEXT: it sets an empty one.
      args.lparam = in.u8() % 8 == 0 ? 0 : reinterpret_cast<LPARAM>(keep_text(in.text(40)));
      break;
    case Shape::text_out: {
      const size_t capacity = in.below(48);
      auto* buffer = static_cast<WCHAR*>(zeroed((capacity + 1) * sizeof(WCHAR)));
      // A unit past the advertised capacity holds a sentinel that must survive the call.
      buffer[capacity] = u'\xFEFE';
      args.wparam = capacity;
      args.lparam = reinterpret_cast<LPARAM>(buffer);
      args.text_buffer = buffer;
      args.text_capacity = capacity;
      break;
    }
    case Shape::min_max: {
      auto* info = static_cast<MINMAXINFO*>(zeroed(sizeof(MINMAXINFO)));
      info->ptMaxSize = POINT{in.i32(), in.i32()};
      info->ptMinTrackSize = POINT{in.i32(), in.i32()};
      args.lparam = reinterpret_cast<LPARAM>(info);
      break;
    }
    case Shape::window_pos: {
      auto* pos = static_cast<WINDOWPOS*>(zeroed(sizeof(WINDOWPOS)));
      pos->hwnd = target;
      pos->x = in.i32();
      pos->y = in.i32();
      pos->cx = in.i32();
      pos->cy = in.i32();
      pos->flags = in.u32();
      args.lparam = reinterpret_cast<LPARAM>(pos);
      break;
    }
    case Shape::calc_size: {
      auto* params = static_cast<NCCALCSIZE_PARAMS*>(zeroed(sizeof(NCCALCSIZE_PARAMS)));
      for (RECT& r : params->rgrc) r = rect_from(in);
      auto* pos = static_cast<WINDOWPOS*>(zeroed(sizeof(WINDOWPOS)));
      pos->hwnd = target;
      params->lppos = pos;
      args.wparam = in.flag() ? TRUE : FALSE;
      args.lparam = reinterpret_cast<LPARAM>(params);
      break;
    }
    case Shape::rect: {
      auto* r = static_cast<RECT*>(zeroed(sizeof(RECT)));
      *r = rect_from(in);
      args.wparam = static_cast<WPARAM>(in.u32());
      args.lparam = reinterpret_cast<LPARAM>(r);
      break;
    }
    case Shape::opaque_record:
      args.wparam = static_cast<WPARAM>(in.u32());
      args.lparam = reinterpret_cast<LPARAM>(zeroed(record_bytes));
      break;
    case Shape::wparam_record:
      args.wparam = reinterpret_cast<WPARAM>(zeroed(sizeof(uint64_t)));
      args.lparam = reinterpret_cast<LPARAM>(zeroed(sizeof(uint64_t)));
      break;
  }
  return args;
}

void MessageArena::clear() {
  blocks_.clear();
  texts_.clear();
}

}  // namespace fuzz
