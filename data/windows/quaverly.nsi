; The Windows installer: a per-user install into %LOCALAPPDATA%\Programs\Quaverly with a
; Start-menu entry and an uninstaller, built by scripts/package --windows with
;   makensis -DVERSION=<version> -DSOURCE=<folder to install> -DOUTFILE=<setup.exe>
;            -DUNINSTALLLIST=<file of Delete and RMDir lines for what SOURCE holds>
; The uninstaller removes what the installer put there and nothing else, so the user's
; settings (in %APPDATA%\Quaverly) and any file of the user's stay.
; A 64-bit installer for a 64-bit program (and for wine64, which runs no 32-bit one).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALLKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quaverly"

Name "Quaverly ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quaverly"
InstallDirRegKey HKCU "${UNINSTALLKEY}" "InstallLocation"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Quaverly"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Quaverly.lnk" "$INSTDIR\quaverly.exe"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayName" "Quaverly"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALLKEY}" "Publisher" "The Quaverly authors"
  WriteRegStr HKCU "${UNINSTALLKEY}" "DisplayIcon" "$INSTDIR\quaverly.exe"
  WriteRegStr HKCU "${UNINSTALLKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALLKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALLKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALLKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALLKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${UNINSTALLLIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quaverly.lnk"
  DeleteRegKey HKCU "${UNINSTALLKEY}"
SectionEnd
