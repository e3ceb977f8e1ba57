// Starts a program and measures it: the time from exec to its first frame on the X server
// (the program reports that moment through W32_FIRST_FRAME_FD), its resident memory once
// that frame is shown and the program has settled (--settle-ms after the frame, 500 by
// default, so that what it frees on going idle counts as freed) and, optionally, the CPU
// time it spends over some idle seconds; optionally, with the round-trip counter preloaded,
// how many times it waited for the X server before that frame. Prints one line of
// key=value pairs; then ends the program. A program that ends before it is told to, or that
// ends other than by the probe's SIGTERM (or a clean exit on it), fails the run: stderr
// says how it ended, a crash's signal included.
//
//   startup_probe [--settle-ms N] [--idle-seconds N] [--timeout-seconds N]
//                 [--count-round-trips COUNTER.so] -- program [args...]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The fd number the child finds its end of the pipe on.
constexpr int child_report_fd = 3;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A field of /proc/PID/status in KiB: VmRSS now, VmHWM the peak so far.
long status_kib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// The counter's lines are the moments the program began to wait; those up to the first
// frame's report count, the frame's own check that the server has it included.
long waits_until(const std::string& log, long long until_ns) {
  std::ifstream lines(log);
  long count = 0;
  long long at = 0;
  while (lines >> at)
    if (at <= until_ns) ++count;
  return count;
}

// utime + stime in clock ticks; the command name in field 2 may hold spaces and
// parentheses, so the fields are counted from its closing parenthesis.
long long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = -1;
  long long stime = -1;
  // After the name: state(3) ppid pgrp session tty_nr tpgid flags minflt cminflt majflt
  // cmajflt utime(14) stime(15).
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::atoll(field.c_str());
    if (number == 15) stime = std::atoll(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

enum class Report { ok, timed_out, closed };

// Reads the child's one line, waiting at most `timeout_ms`.
Report read_report(int fd, int timeout_ms, long long* value) {
  std::string line;
  const long long deadline = monotonic_ns() + timeout_ms * 1000000LL;
  while (line.find('\n') == std::string::npos) {
    const long long left_ms = (deadline - monotonic_ns()) / 1000000LL;
    if (left_ms <= 0) return Report::timed_out;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Report::timed_out;
    char buffer[64];
    const ssize_t got = ready < 0 ? -1 : read(fd, buffer, sizeof buffer);
    if (got <= 0) return Report::closed;
    line.append(buffer, static_cast<size_t>(got));
  }
  *value = std::atoll(line.c_str());
  return Report::ok;
}

// Ends the program with SIGTERM, or SIGKILL if it lingers, and answers its wait status.
// A child that has already ended is a zombie until this reaps it, so its pid is still its
// own when the signal goes.
int end_child(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return status;
}

// How a measured run may end: by the probe's own signal, or by exiting cleanly on it.
bool ended_as_told(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0;
  return WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGKILL);
}

// The wait status in words, for the line that says a run failed.
std::string ending(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (!WIFSIGNALED(status)) return "ended with wait status " + std::to_string(status);
  const int signal = WTERMSIG(status);
  return "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")" +
         (WCOREDUMP(status) ? ", core dumped" : "");
}

int usage() {
  std::fprintf(stderr,
               "usage: startup_probe [--settle-ms N] [--idle-seconds N] [--timeout-seconds N] "
               "[--count-round-trips COUNTER.so] -- program [args...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int settle_ms = 500;
  int idle_seconds = 0;
  int timeout_seconds = 20;
  const char* counter = nullptr;
  int first = 1;
  for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
    if (std::strcmp(argv[first], "--settle-ms") == 0 && first + 1 < argc)
      settle_ms = std::atoi(argv[++first]);
    else if (std::strcmp(argv[first], "--idle-seconds") == 0 && first + 1 < argc)
      idle_seconds = std::atoi(argv[++first]);
    else if (std::strcmp(argv[first], "--timeout-seconds") == 0 && first + 1 < argc)
      timeout_seconds = std::atoi(argv[++first]);
    else if (std::strcmp(argv[first], "--count-round-trips") == 0 && first + 1 < argc)
      counter = argv[++first];
    else
      return usage();
  }
  if (first + 1 >= argc) return usage();
  char** program = argv + first + 1;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    std::perror("startup_probe: pipe");
    return 1;
  }
  std::string round_trip_log;
  if (counter) {
    char name[] = "/tmp/startup_probe_round_trips.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
      std::perror("startup_probe: mkstemp");
      return 1;
    }
    close(fd);
    round_trip_log = name;
  }
  const long long started = monotonic_ns();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("startup_probe: fork");
    return 1;
  }
  if (pid == 0) {
    // dup2 clears close-on-exec on the copy, so only the report end survives the exec.
    if (dup2(report[1], child_report_fd) < 0) _exit(127);
    setenv("W32_FIRST_FRAME_FD", std::to_string(child_report_fd).c_str(), 1);
    if (counter) {
      setenv("LD_PRELOAD", counter, 1);
      setenv("X_ROUND_TRIP_LOG", round_trip_log.c_str(), 1);
    }
    execvp(program[0], program);
    std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", program[0], std::strerror(errno));
    _exit(127);
  }
  close(report[1]);

  long long first_frame = 0;
  const Report report_state = read_report(report[0], timeout_seconds * 1000, &first_frame);
  close(report[0]);
  if (report_state != Report::ok) {
    if (report_state == Report::timed_out)
      std::fprintf(stderr, "startup_probe: %s reported no first frame within %d s\n", program[0], timeout_seconds);
    const int status = end_child(pid);
    if (report_state == Report::closed)
      std::fprintf(stderr, "startup_probe: %s closed its report before a first frame and %s\n", program[0],
                   ending(status).c_str());
    if (counter) unlink(round_trip_log.c_str());
    return 1;
  }
  long round_trips = -1;
  if (counter) {
    round_trips = waits_until(round_trip_log, first_frame);
    unlink(round_trip_log.c_str());
  }
  if (settle_ms > 0) usleep(static_cast<useconds_t>(settle_ms) * 1000);
  const long rss = status_kib(pid, "VmRSS");
  const long peak = status_kib(pid, "VmHWM");

  long long idle_cpu_ms = -1;
  if (idle_seconds > 0) {
    const long long ticks_before = cpu_ticks(pid);
    sleep(static_cast<unsigned>(idle_seconds));
    const long long ticks_after = cpu_ticks(pid);
    if (ticks_before >= 0 && ticks_after >= 0)
      idle_cpu_ms = (ticks_after - ticks_before) * 1000 / sysconf(_SC_CLK_TCK);
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    std::fprintf(stderr, "startup_probe: %s ended on its own: it %s\n", program[0], ending(status).c_str());
    return 1;
  }
  // A program that crashes as it is ended is as broken as one that crashes while measured.
  status = end_child(pid);
  if (!ended_as_told(status)) {
    std::fprintf(stderr, "startup_probe: %s, told to end, %s\n", program[0], ending(status).c_str());
    return 1;
  }

  std::printf("startup_ns=%lld rss_kib=%ld peak_rss_kib=%ld idle_cpu_ms=%lld round_trips=%ld\n",
              first_frame - started, rss, peak, idle_cpu_ms, round_trips);
  return 0;
}
