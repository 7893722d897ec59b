@ECHO OFF
REM Finishes the installation after SETUP.EXE has unpacked the files.
REM ASKYN ends with exit code 2 for yes and 3 for no; IF ERRORLEVEL n
REM matches n and above, so the higher code is tested first.
ECHO Starfield Tour 1.2 setup
ASKYN Keep the extra level LEVEL2?
IF ERRORLEVEL 3 GOTO DROPLEVEL
IF ERRORLEVEL 2 GOTO MANUAL
:DROPLEVEL
DEL DATA\LEVELS\LEVEL2.LVL
ECHO Extra level removed.
:MANUAL
ASKYN Read the manual now?
IF ERRORLEVEL 3 GOTO DONE
IF ERRORLEVEL 2 TYPE DOCS\MANUAL.TXT
:DONE
ECHO Setup finished.
