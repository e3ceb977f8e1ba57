// A status-notifier watcher and host for the notification-area tests, written against the
// published StatusNotifierWatcher and StatusNotifierItem interfaces. It owns the watcher's
// name on the session bus, keeps the list of registered items, drops an item when its bus
// name loses its owner, reads each item's properties as a panel would and prints what it
// sees, one line per fact, on stdout:
//   ready
//   registered SERVICE
//   item SERVICE id=ID title=TITLE status=STATUS category=CATEGORY menu=0|1 tooltip=TEXT pixmaps=WxH,...
//   changed SERVICE ...   (the same fields, after NewIcon, NewTitle or NewToolTip)
//   unregistered SERVICE
// With --no-host it runs the watcher only and says that no host is registered. On stdin,
// "host" makes it register its host and "nohost" withdraw it, each answered with "hosts N",
// and "drop" forgets every item, announcing each ("dropped SERVICE").
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* watcher_interface = "org.kde.StatusNotifierWatcher";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";

struct Item {
  std::string service;  // a bus name, or a unique name followed by an object path
  std::string bus_name;
  std::string path;
};

struct Host {
  sd_bus* bus = nullptr;
  bool is_host = true;
  std::vector<Item> items;
  // Items to read once the current message has been answered: an item may be busy
  // waiting for that very answer.
  std::deque<std::pair<std::string, bool>> to_read;
  // Change signals (sender, path) to match against the items, likewise after the answer.
  std::deque<std::pair<std::string, std::string>> changed;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string read_string_property(Host& host, const Item& item, const char* name) {
  char* value = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::string out = "?";
  if (sd_bus_get_property_string(host.bus, item.bus_name.c_str(), item.path.c_str(), item_interface, name, &error,
                                 &value) >= 0)
    out = value;
  free(value);
  sd_bus_error_free(&error);
  return out;
}

std::string read_summary(Host& host, const Item& item) {
  std::string line = item.service;
  for (const char* name : {"Id", "Title", "Status", "Category"}) {
    std::string key = name;
    key[0] = static_cast<char>(std::tolower(key[0]));
    line += " " + key + "=" + read_string_property(host, item, name);
  }

  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int menu = -1;
  if (sd_bus_get_property(host.bus, item.bus_name.c_str(), item.path.c_str(), item_interface, "ItemIsMenu", &error,
                          &reply, "b") >= 0)
    sd_bus_message_read(reply, "b", &menu);
  reply = sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  line += " menu=" + std::to_string(menu);

  std::string tooltip = "?";
  if (sd_bus_get_property(host.bus, item.bus_name.c_str(), item.path.c_str(), item_interface, "ToolTip", &error,
                          &reply, "(sa(iiay)ss)") >= 0) {
    const char* icon = nullptr;
    const char* title = nullptr;
    const char* text = nullptr;
    if (sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") >= 0 && sd_bus_message_read(reply, "s", &icon) >= 0 &&
        sd_bus_message_skip(reply, "a(iiay)") >= 0 && sd_bus_message_read(reply, "ss", &title, &text) >= 0)
      tooltip = title;
  }
  reply = sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  line += " tooltip=" + tooltip;

  std::string sizes;
  if (sd_bus_get_property(host.bus, item.bus_name.c_str(), item.path.c_str(), item_interface, "IconPixmap", &error,
                          &reply, "a(iiay)") >= 0 &&
      sd_bus_message_enter_container(reply, 'a', "(iiay)") >= 0) {
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
      int32_t w = 0;
      int32_t h = 0;
      const void* bytes = nullptr;
      size_t length = 0;
      sd_bus_message_read(reply, "ii", &w, &h);
      sd_bus_message_read_array(reply, 'y', &bytes, &length);
      sd_bus_message_exit_container(reply);
      // A pixmap whose byte count does not match its size is shown as such.
      sizes += (sizes.empty() ? "" : ",") + std::to_string(w) + "x" + std::to_string(h) +
               (length == static_cast<size_t>(w) * h * 4 ? "" : "!bad-length");
      // The centre pixel in the first byte order the interface allows: A, R, G, B.
      if (length == static_cast<size_t>(w) * h * 4) {
        const auto* p = static_cast<const uint8_t*>(bytes) + ((h / 2) * w + w / 2) * 4;
        char hex[16];
        std::snprintf(hex, sizeof hex, ":%02X%02X%02X%02X", p[0], p[1], p[2], p[3]);
        sizes += hex;
      }
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  line += " pixmaps=" + sizes;
  return line;
}

int get_items(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
  auto& host = *static_cast<Host*>(userdata);
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const Item& item : host.items)
    if (r >= 0) r = sd_bus_message_append(reply, "s", item.service.c_str());
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int get_host_registered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
  return sd_bus_message_append(reply, "b", static_cast<Host*>(userdata)->is_host ? 1 : 0);
}

int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}

int register_item(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto& host = *static_cast<Host*>(userdata);
  const char* argument = nullptr;
  int r = sd_bus_message_read(m, "s", &argument);
  if (r < 0) return r;
  const char* sender = sd_bus_message_get_sender(m);
  Item item;
  if (argument[0] == '/') {
    item.bus_name = sender ? sender : "";
    item.path = argument;
  } else {
    item.bus_name = argument;
    item.path = "/StatusNotifierItem";
  }
  item.service = argument[0] == '/' ? item.bus_name + item.path : item.bus_name;
  bool known = false;
  for (const Item& i : host.items) known = known || i.service == item.service;
  if (!known) host.items.push_back(item);
  r = sd_bus_reply_method_return(m, "");
  if (!known) {
    sd_bus_emit_signal(host.bus, watcher_path, watcher_interface, "StatusNotifierItemRegistered", "s",
                       item.service.c_str());
    say("registered " + item.service);
  }
  if (host.is_host) host.to_read.emplace_back(item.service, false);
  return r;
}

int register_host(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

const sd_bus_vtable watcher_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", register_item, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", register_host, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", get_items, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", get_host_registered, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ProtocolVersion", "i", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
    SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
    SD_BUS_VTABLE_END,
};

int on_owner_changed(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto& host = *static_cast<Host*>(userdata);
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0 || (new_owner && *new_owner)) return 0;
  for (auto it = host.items.begin(); it != host.items.end();) {
    if (it->bus_name == name) {
      sd_bus_emit_signal(host.bus, watcher_path, watcher_interface, "StatusNotifierItemUnregistered", "s",
                         it->service.c_str());
      say("unregistered " + it->service);
      it = host.items.erase(it);
    } else {
      ++it;
    }
  }
  return 0;
}

int on_item_changed(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto& host = *static_cast<Host*>(userdata);
  const char* sender = sd_bus_message_get_sender(m);
  const char* path = sd_bus_message_get_path(m);
  if (sender && path) host.changed.emplace_back(sender, path);
  return 0;
}

// Signals carry the unique name of their sender, while an item is known by the name it
// registered; the bus says who owns that name now.
void queue_changed_items(Host& host) {
  while (!host.changed.empty()) {
    const auto [sender, path] = host.changed.front();
    host.changed.pop_front();
    for (const Item& item : host.items) {
      if (item.path != path) continue;
      sd_bus_creds* creds = nullptr;
      const char* unique = nullptr;
      if (sd_bus_get_name_creds(host.bus, item.bus_name.c_str(), SD_BUS_CREDS_UNIQUE_NAME, &creds) >= 0 &&
          sd_bus_creds_get_unique_name(creds, &unique) >= 0 && sender == unique)
        host.to_read.emplace_back(item.service, true);
      sd_bus_creds_unref(creds);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Host host;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--no-host")) host.is_host = false;

  if (sd_bus_open_user(&host.bus) < 0) {
    std::fprintf(stderr, "sni_host: no session bus\n");
    return 1;
  }
  sd_bus_slot* slots[4] = {};
  int r = sd_bus_add_object_vtable(host.bus, &slots[0], watcher_path, watcher_interface, watcher_vtable, &host);
  if (r >= 0)
    r = sd_bus_match_signal(host.bus, &slots[1], "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", on_owner_changed, &host);
  if (r >= 0)
    r = sd_bus_add_match(host.bus, &slots[2], "type='signal',interface='org.kde.StatusNotifierItem'", on_item_changed,
                         &host);
  if (r >= 0) r = sd_bus_request_name(host.bus, watcher_name, 0);
  if (r < 0) {
    std::fprintf(stderr, "sni_host: cannot become the watcher: %s\n", std::strerror(-r));
    return 1;
  }
  if (host.is_host) sd_bus_emit_signal(host.bus, watcher_path, watcher_interface, "StatusNotifierHostRegistered", "");
  say("ready");

  bool stdin_open = true;
  std::string input;
  for (;;) {
    r = sd_bus_process(host.bus, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    const bool asked = !host.changed.empty();
    queue_changed_items(host);
    if (asked || !host.to_read.empty()) {
      while (!host.to_read.empty()) {
        const auto [service, changed] = host.to_read.front();
        host.to_read.pop_front();
        for (const Item& item : host.items)
          if (item.service == service) say(std::string(changed ? "changed " : "item ") + read_summary(host, item));
      }
      // The calls may have queued further messages, which the descriptor no longer shows.
      continue;
    }
    sd_bus_flush(host.bus);
    pollfd fds[2] = {{sd_bus_get_fd(host.bus), static_cast<short>(sd_bus_get_events(host.bus)), 0},
                     {stdin_open ? 0 : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      if (n <= 0) {
        stdin_open = false;
        continue;
      }
      input.append(buffer, static_cast<size_t>(n));
      for (size_t eol; (eol = input.find('\n')) != std::string::npos;) {
        const std::string command = input.substr(0, eol);
        input.erase(0, eol + 1);
        if (command == "drop") {
          // As a host that will not keep them does: every item is forgotten, each announced.
          for (const Item& item : host.items) {
            sd_bus_emit_signal(host.bus, watcher_path, watcher_interface, "StatusNotifierItemUnregistered", "s",
                               item.service.c_str());
            say("dropped " + item.service);
          }
          host.items.clear();
          sd_bus_flush(host.bus);
          continue;
        }
        if (command != "host" && command != "nohost") continue;
        host.is_host = command == "host";
        sd_bus_emit_signal(host.bus, watcher_path, watcher_interface,
                           host.is_host ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", "");
        sd_bus_flush(host.bus);
        say(host.is_host ? "hosts 1" : "hosts 0");
      }
    }
  }
  for (sd_bus_slot* s : slots) sd_bus_slot_unref(s);
  sd_bus_flush_close_unref(host.bus);
  return 0;
}
