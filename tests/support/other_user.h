// Runs part of a test as a user whom file permissions stop. The tests run as root, whom
// they never stop, so the part runs in a child process that gives root up for "nobody"
// first; run as any other user, the child keeps that user. The current folder is opened to
// others, so the child can reach it and come back to it by its path.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

struct OtherUserRun {
  enum Outcome { RAN, NO_OTHER_USER, DIED } outcome = DIED;
  std::string said;  // what the part answered: "" when everything held
};

// `part` answers "" when all it checked held, else what did not.
template <class Part>
OtherUserRun RunAsOtherUser(Part part) {
  constexpr int kNoOtherUser = 3;
  OtherUserRun run;
  std::error_code ignored;
  std::filesystem::permissions(".",
                               std::filesystem::perms::others_read |
                                   std::filesystem::perms::others_exec |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::group_exec,
                               std::filesystem::perm_options::add, ignored);
  uid_t uid = 65534;
  gid_t gid = 65534;
  if (const passwd* nobody = getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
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
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(kNoOtherUser);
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
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.said.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid || !WIFEXITED(status)) return run;
  if (WEXITSTATUS(status) == 0) run.outcome = OtherUserRun::RAN;
  if (WEXITSTATUS(status) == kNoOtherUser) run.outcome = OtherUserRun::NO_OTHER_USER;
  return run;
}
