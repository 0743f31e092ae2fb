/*
 * Reads the date in local time, not UTC; Sunday is weekday 0.
 */
#include "host/clock.h"

#include <windows.h>

Date SystemDate() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return Date{local.wYear, local.wMonth, local.wDay, local.wDayOfWeek};
}
