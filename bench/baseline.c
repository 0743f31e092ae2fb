/* The least a C program does for a door run that serves nobody: the same
 * files as the door's normal path, read the same way (line by line up to a
 * CR, byte 26 ending the text), and a few status lines. bench.sh times the
 * door against it.
 *
 *   baseline DROPDIR      (in the door's directory, as the door runs) */

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kLineMax = 255 };

/* The first `count` lines of a file; lines past its end are empty. */
static int read_lines(const char *path, char lines[][kLineMax + 1], int count) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  char buf[4096];
  int len = 0, pos = 0, line = 0, n = 0, ended = 0, after_cr = 0;
  memset(lines, 0, (size_t)count * (kLineMax + 1));
  while (line < count && !ended) {
    if (pos == len) {
      len = (int)read(fd, buf, sizeof buf);
      pos = 0;
      if (len <= 0) break;
    }
    char c = buf[pos++];
    if (c == 26) {
      ended = 1;
    } else if (c == '\r') {
      ++line;
      n = 0;
    } else if (c != '\n' || !after_cr) {
      if (n < kLineMax) lines[line][n++] = c;
    }
    after_cr = c == '\r';
  }
  close(fd);
  return 0;
}

static void put(int fd, const char *text) { write(fd, text, strlen(text)); }

static void status_line(int fd, int row, const char *text) {
  char out[512];
  snprintf(out, sizeof out, "\x1b[%d;3H\x1b[91m\xfe\x1b[%d;5H\x1b[97m%s", row,
           row, text);
  put(fd, out);
}

int main(int argc, char **argv) {
  if (argc < 2) return 0;
  char path[4096];
  static char door[51][kLineMax + 1], config[5][kLineMax + 1],
      gifts[7][kLineMax + 1];

  snprintf(path, sizeof path, "%s/DOOR.SYS", argv[1]);
  if (access(path, F_OK) != 0) return 0;
  snprintf(path, sizeof path, "%s/SFDOORS.DAT", argv[1]);
  if (access(path, F_OK) != 0) return 0;
  if (access("natalbox.cfg", F_OK) != 0) return 0;
  if (read_lines("natalbox.cfg", config, 5) != 0) return 2;
  if (read_lines("natalbox.dat", gifts, 7) != 0) return 2;

  put(1, "\x1b[2J\x1b[H\x1b[97;44m Natalbox v2.5 \x1b[0m\r\n");
  int tty = open("/dev/tty", O_WRONLY | O_NOCTTY);
  int screen = tty >= 0 ? tty : 1;
  time_t now = time(NULL);
  struct tm today;
  localtime_r(&now, &today);
  char date[64], month_day[6];
  strftime(date, sizeof date, "%A %B %-d, %Y", &today);
  strftime(month_day, sizeof month_day, "%m-%d", &today);
  status_line(screen, 11, date);
  status_line(screen, 12, "Reading DOOR.SYS");
  snprintf(path, sizeof path, "%s/DOOR.SYS", argv[1]);
  if (read_lines(path, door, 51) != 0) return 2;
  status_line(screen, 13,
              strncmp(door[31], month_day, 5) == 0
                  ? "Users Birthday Is Today!"
                  : "Users Birthday Is Not Today!");
  put(screen, "\x1b[0m\r\n");
  if (tty >= 0) close(tty);
  return 0;
}
