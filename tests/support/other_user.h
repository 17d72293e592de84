// Runs part of a test as a user whom file permissions stop. The tests run as root, whom
// they never stop, so the part runs in a child process that gives root up for "nobody"
// first; run as any other user, the child keeps that user. The current folder is opened to
// others, so the child can reach it and come back to it by its path.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/deadline_run.h"

struct OtherUserRun {
  enum Outcome { RAN, NO_OTHER_USER, DIED } outcome = DIED;
  std::string said;  // what the part answered: "" when everything held
};

// The user RunAsOtherUser runs a part as: "nobody" where there is one.
inline void OtherUserIds(uid_t& uid, gid_t& gid) {
  uid = 65534;
  gid = 65534;
  if (const passwd* nobody = getpwnam("nobody")) {
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
}

// Makes a file or folder the other user's own (run as root; false where that is refused), so
// that a folder's mode stops that user as the owner, as a folder of the user's own would.
inline bool GiveToOtherUser(const std::string& path) {
  uid_t uid;
  gid_t gid;
  OtherUserIds(uid, gid);
  return chown(path.c_str(), uid, gid) == 0;
}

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
  uid_t uid;
  gid_t gid;
  OtherUserIds(uid, gid);
  const ChildRun child = RunInChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(kNoOtherUser);
    return part();
  });
  run.said = child.said;
  if (child.status == 0) run.outcome = OtherUserRun::RAN;
  if (child.status == kNoOtherUser) run.outcome = OtherUserRun::NO_OTHER_USER;
  return run;
}
