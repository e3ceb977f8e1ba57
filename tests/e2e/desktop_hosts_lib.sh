# Real notification hosts from the distribution's desktops for the end-to-end tests, each
# in a private session: its own HOME and XDG directories, session bus (watched by a
# dbus-monitor whose log shows what the host asks of the program) and panel configuration.
#
# Sourced after e2e_lib.sh and tray_lib.sh, once e2e_start_display has run.
# host_start NAME starts the desktop's panel (and window manager), host_restart restarts
# the part that shows the icons, as a user's panel crash or restart does.

HOST_PID=""
GNOME_EXTENSION=ubuntu-appindicators@ubuntu.com

# host_tools NAME: the commands the host needs.
host_tools() {
  case "$1" in
    xfce) echo "xfce4-panel openbox" ;;
    lxqt) echo "lxqt-panel openbox" ;;
    gnome) echo "gnome-shell gnome-extensions gsettings" ;;
  esac
}

host_private_session() {
  export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/config XDG_DATA_HOME=$E2E_TMP/data
  export XDG_CACHE_HOME=$E2E_TMP/cache XDG_STATE_HOME=$E2E_TMP/state XDG_RUNTIME_DIR=$E2E_TMP/run
  export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  tray_start_bus
  dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" >"$E2E_TMP/bus.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_line "$E2E_TMP/bus.log" 'member=NameAcquired' || true
}

# host_watcher_owner: the unique name owning the status-notifier watcher, if any.
host_watcher_owner() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" status org.kde.StatusNotifierWatcher 2>/dev/null |
    sed -n 's/^UniqueName=//p'
}

# host_wait_watcher SECONDS: waits for a watcher (a new one, if OLD_WATCHER is set).
host_wait_watcher() {
  local owner
  for _ in $(seq $(($1 * 10))); do
    owner=$(host_watcher_owner)
    [ -n "$owner" ] && [ "$owner" != "${OLD_WATCHER:-}" ] && return 0
    sleep 0.1
  done
  return 1
}

host_start_xfce_panel() {
  xfce4-panel >>"$E2E_TMP/panel.log" 2>&1 &
  HOST_PID=$!
  E2E_PIDS+=($HOST_PID)
}

host_start_lxqt_panel() {
  lxqt-panel >>"$E2E_TMP/panel.log" 2>&1 &
  HOST_PID=$!
  E2E_PIDS+=($HOST_PID)
}

host_start() {
  host_private_session
  case "$1" in
    xfce)
      local dir=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
      mkdir -p "$dir"
      cat >"$dir/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
      tray_start_openbox
      host_start_xfce_panel
      ;;
    lxqt)
      mkdir -p "$XDG_CONFIG_HOME/lxqt"
      cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
plugins=sni
position=Top
alignment=-1
panelSize=32
iconSize=22
lineCount=1
hidable=false

[sni]
type=statusnotifier
CONF
      tray_start_openbox
      host_start_lxqt_panel
      ;;
    gnome)
      # Where systemd's seats are visible the shell asks logind on the system bus: an
      # empty private one answers that nobody is there.
      cat >"$E2E_TMP/system-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
      local out
      out=$(dbus-daemon --config-file="$E2E_TMP/system-bus.conf" --fork --nopidfile --print-address=1 \
        --print-pid=1) || { echo "FAIL: the system bus did not start"; exit 1; }
      export DBUS_SYSTEM_BUS_ADDRESS=$(sed -n 1p <<<"$out")
      E2E_PIDS+=($(sed -n 2p <<<"$out"))
      export XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME
      gsettings set org.gnome.shell enabled-extensions "['$GNOME_EXTENSION']"
      gnome-shell --x11 --replace --sm-disable -d "$DISPLAY" >"$E2E_TMP/panel.log" 2>&1 &
      HOST_PID=$!
      E2E_PIDS+=($HOST_PID)
      ;;
  esac
  # The shell takes its time on a loaded machine.
  host_wait_watcher 60 || { fail "$1 started a status-notifier watcher"; e2e_finish; }
  if [ "$1" == gnome ]; then
    # The shell starts in its overview, which covers the top bar's menus.
    for _ in $(seq 100); do
      [ "$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell \
        -m org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null)" == "(<false>,)" ] && break
      xdotool key Escape
      sleep 0.2
    done
  fi
}

host_restart() {
  OLD_WATCHER=$(host_watcher_owner)
  case "$1" in
    xfce | lxqt)
      kill "$HOST_PID"
      wait "$HOST_PID" 2>/dev/null
      # The status tray of xfce runs in a plugin process of its own, which goes with the
      # panel a moment later.
      for _ in $(seq 100); do [ -z "$(host_watcher_owner)" ] && break; sleep 0.1; done
      OLD_WATCHER=""
      "host_start_${1}_panel"
      ;;
    gnome)
      gnome-extensions disable "$GNOME_EXTENSION"
      for _ in $(seq 100); do [ -z "$(host_watcher_owner)" ] && break; sleep 0.1; done
      OLD_WATCHER=""
      gnome-extensions enable "$GNOME_EXTENSION"
      ;;
  esac
  host_wait_watcher 30
}

# host_items: the items the watcher says are registered, one a line.
host_items() {
  busctl --address="$DBUS_SESSION_BUS_ADDRESS" get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
    grep -o '"[^"]*"' | tr -d '"'
}

# host_icon_point NAME: where the program's icon is drawn on the panel along the top of the
# screen, found by the blue of its title bar ("X Y"); nothing while it is not there.
host_icon_point() {
  /usr/bin/convert "$(shot "$1")" -crop "${SCREEN_W}x48+0+0" +repage txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 && $3 < 50 && $4 > 80 && $4 < 150 && $5 > 170 && $5 < 240 { n++; x += $1; y += $2 }
      END { if (n >= 8) print int(x / n), int(y / n) }'
}

host_wait_icon_point() { wait_first host_icon_point "$1"; }

# host_menu_requests FROM: the program's menu methods the host called after line FROM of
# the bus log, in order ("AboutToShow(0) Event(0,opened) ..."), for the record.
host_menu_requests() {
  tail -n +"$1" "$E2E_TMP/bus.log" | awk '
    function flush() { if (call != "") printf "%s%s ", call, (n ? "(" args ")" : ""); call = "" }
    /^(method call|method return|signal|error)/ { flush() }
    /^method call/ && (/interface=com.canonical.dbusmenu;/ || /interface=org.kde.StatusNotifierItem;/) {
      match($0, /member=[A-Za-z]+/); call = substr($0, RSTART + 7, RLENGTH - 7); args = ""; n = 0; next }
    call != "" && n < 2 && /^ +(int32|string) / { v = $2; gsub(/"/, "", v); args = args (n ? "," : "") v; n++ }
    END { flush() }'
}

bus_log_lines() { wc -l <"$E2E_TMP/bus.log"; }
