; The Windows installer: Pellwin in Program Files, a Start menu entry, .wod
; files opened with Pellwin, and an uninstaller. Built by
; scripts/build-windows.sh with makensis (Debian: nsis):
;   makensis -DVERSION=1.0.0 -DSOURCE=pellwin-1.0.0-win64 -DOUTFILE=setup.exe -DICON=pellwin.ico pellwin.nsi
Unicode true
SetCompressor /SOLID lzma
!include "x64.nsh"

Name "Pellwin ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Pellwin"
RequestExecutionLevel admin
Icon "${ICON}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Pellwin"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Pellwin.lnk" "$INSTDIR\pellwin.exe"
  WriteRegStr HKLM "Software\Classes\.wod" "" "Pellwin.WodFile"
  WriteRegStr HKLM "Software\Classes\Pellwin.WodFile" "" "Rudak WOD telemetry file"
  WriteRegStr HKLM "Software\Classes\Pellwin.WodFile\DefaultIcon" "" "$INSTDIR\pellwin.exe,0"
  WriteRegStr HKLM "Software\Classes\Pellwin.WodFile\shell\open\command" "" '"$INSTDIR\pellwin.exe" "%1"'
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellwin" "DisplayName" "Pellwin ${VERSION}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellwin" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellwin" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellwin" "DisplayIcon" "$INSTDIR\pellwin.exe"
SectionEnd

Section "Uninstall"
  SetRegView 64
  Delete "$SMPROGRAMS\Pellwin.lnk"
  DeleteRegKey HKLM "Software\Classes\Pellwin.WodFile"
  ReadRegStr $0 HKLM "Software\Classes\.wod" ""
  StrCmp $0 "Pellwin.WodFile" 0 +2
    DeleteRegKey HKLM "Software\Classes\.wod"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellwin"
  RMDir /r "$INSTDIR"
SectionEnd
