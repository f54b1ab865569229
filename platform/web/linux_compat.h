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

// The web's C library declares getrandom but has only getentropy, which
// the browser's crypto serves.
#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>
#define getrandom lmr_web_getrandom
static inline ssize_t lmr_web_getrandom(void* buffer, size_t length, unsigned flags) {
  (void)flags;
  if (length > 256) length = 256;
  return getentropy(buffer, length) == 0 ? (ssize_t)length : -1;
}

// An fsync there stores the whole of a kept drive in IndexedDB behind
// WebDos's back; WebDos stores each change itself and undoes a replace
// whose store fails, so the host layer's flushes have nothing to do.
#define fsync lmr_web_fsync
static inline int lmr_web_fsync(int fd) {
  (void)fd;
  return 0;
}
#endif
