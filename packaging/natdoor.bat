@echo off
rem natdoor.bat: starts natalbox.exe, which lies beside it, in its own
rem directory with the BBS's arguments, and leaves the door's status for
rem the BBS's batch: a DOS shell reads no ERRORLEVEL of a Windows program.
rem The status file is a one-line DOS batch that sets NATALBOX to the exit
rem status, or to SETUP when the door ended on one of its error screens or
rem was not started. Set its path below, or NATALBOX_STATUS.
setlocal
set status_file=%NATALBOX_STATUS%
if "%status_file%"=="" set status_file=C:\SF\NODE1\NATALBOX.BAT
set said=%TEMP%\natdoor-%RANDOM%-%RANDOM%.txt
set value=SETUP
set status=1
cd /d "%~dp0" 2>nul
if errorlevel 1 goto not_started
if not exist natalbox.exe goto not_started
natalbox.exe %* 2>"%said%"
set status=%errorlevel%
rem Without the file for its standard error the door did not start.
if exist "%said%" goto started
set status=1
goto not_started
:started
set value=%status%
rem An error screen ends with status 0 and says its line on standard error.
if not "%status%"=="0" goto pass_on
find "natalbox:" <"%said%" >nul
if not errorlevel 1 set value=SETUP
:pass_on
>&2 type "%said%"
del "%said%"
goto write
:not_started
>&2 echo natdoor: natalbox.exe was not started in %~dp0
:write
if exist "%status_file%" del "%status_file%"
>"%status_file%" echo @SET NATALBOX=%value%
if not exist "%status_file%" >&2 echo natdoor: the status %value% was not written to %status_file%
exit /b %status%
