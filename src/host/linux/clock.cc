/*
 * Reads the clock as a local calendar date.
 */
#include "host/clock.h"

#include <time.h>

Date SystemDate() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // tm_year counts from 1900, tm_mon from 0.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_wday};
}
