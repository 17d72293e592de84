// Runs part of a test in a child process and waits for it with a deadline, so that a step
// that would wait for good (an open of a pipe that nobody writes) fails the test instead of
// hanging the suite. The child works on the test's folder; what it leaves there is checked
// by the test afterwards.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

// Far longer than any part takes on the busiest machine: it only tells a step that waits
// for good.
constexpr std::chrono::seconds kChildDeadline{120};

struct ChildRun {
  bool ended = false;  // the child ended within the deadline
  int status = -1;     // its exit status; -1 when it did not exit by itself
  std::string said;    // what the part answered
};

// `part` runs in the child and answers a text, which the parent receives; the child may end
// by itself with an exit status of its own instead. A child past the deadline is killed.
template <class Part>
ChildRun RunInChild(Part part, std::chrono::seconds deadline = kChildDeadline) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return run;
  }
  if (pid == 0) {
    close(fds[0]);
    const std::string said = part();
    size_t done = 0;
    while (done < said.size()) {
      const ssize_t n = write(fds[1], said.data() + done, said.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  const auto end = std::chrono::steady_clock::now() + deadline;
  bool closed = false;
  while (!closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) closed = true;
    else run.said.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (!closed) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.ended = closed;
  if (closed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

struct DeadlineRun {
  bool ended = false;  // the part ran to its end within the deadline
  std::string said;    // what the part answered: "" when everything it checked held
};

// `part` answers "" when all it checked held, else what did not.
template <class Part>
DeadlineRun RunWithDeadline(Part part, std::chrono::seconds deadline = kChildDeadline) {
  const ChildRun child = RunInChild(part, deadline);
  DeadlineRun run;
  run.ended = child.ended && child.status == 0;
  run.said = child.said;
  if (!child.ended) run.said += "did not end within the deadline";
  return run;
}
