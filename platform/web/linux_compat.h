// What the host layer takes from Linux that the web's C library lacks.
// Included before every host source of the web build.
#pragma once
#ifdef __EMSCRIPTEN__
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
// The page runs one thread, so nothing comes between the look and the move.
static inline int renameat2(int fromDir, const char* from, int toDir, const char* to,
                            unsigned flags) {
  struct stat st;
  if ((flags & RENAME_NOREPLACE) != 0 && fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromDir, from, toDir, to);
}
#endif
#endif
