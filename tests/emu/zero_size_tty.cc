// Runs a program on a pseudo-terminal of 0 by 0, its controlling terminal
// and its standard input, output and error, and copies what it writes there
// to standard output, at about 50 KB a second, until the program ends: then
// it stops reading, and what the program left unread is lost. So dosemu2's
// unix runs a program.
// Usage: zero_size_tty PROGRAM [ARGUMENT...]; exits with the program's
// status as a shell gives it.

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: zero_size_tty PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  winsize size = {};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    fprintf(stderr, "zero_size_tty: forkpty: %s\n", strerror(errno));
    return 2;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    fprintf(stderr, "zero_size_tty: %s: %s\n", argv[1], strerror(errno));
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  int status = 0;
  for (;;) {
    // It reads at its own pace and asks whether the program has ended
    // before each read: what the program wrote just before it ended is
    // not read.
    usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    char buf[512];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0 && fwrite(buf, 1, static_cast<size_t>(n), stdout) != 0) {
      fflush(stdout);
    }
  }
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
