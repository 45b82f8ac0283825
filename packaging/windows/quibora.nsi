; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Quibora, a Start menu entry, and an uninstaller listed among the
; installed programs through the user's own Uninstall key. An upgrade runs the older version's
; uninstaller first, which keeps the user's data; the uninstaller deletes the data only when asked
; (its check box, or /REMOVEDATA when silent). /S installs or uninstalls silently.
;
; Defined by the build (packaging/windows/CMakeLists.txt):
;   QB_STAGE      the program's folder, as in the zip
;   QB_FILES      an include file that defines the macro QB_REMOVE_PROGRAM_FILES (the folder's
;                 entries, removed by the uninstaller)
;   QB_OUT        the installer to write
;   QB_VERSION    1.2.3;  QB_VERSION_TEXT  1.2.3+build
;   QB_APP_ID     the reverse-DNS id: the Uninstall key's name and the running program's mutex
;   QB_ICON       the program's icon
;   QB_SIGN       optional: a command that signs the file given as its last argument in place;
;                 both the uninstaller and the installer go through it
;   QB_COMPRESSOR optional: another compressor than solid LZMA (quicker to build, larger)

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
!ifdef QB_COMPRESSOR
  SetCompressor ${QB_COMPRESSOR}
!else
  SetCompressor /SOLID lzma
!endif

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "${QB_FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${QB_APP_ID}"
!define DATA_PARENT "$APPDATA\Quibora Labs"
!define DATA_DIR "$APPDATA\Quibora Labs\Quibora"

!ifdef QB_SIGN
  !uninstfinalize '${QB_SIGN} "%1"' = 0
  !finalize '${QB_SIGN} "%1"' = 0
!endif

Name "Quibora"
OutFile "${QB_OUT}"
InstallDir "$LOCALAPPDATA\Programs\Quibora"
; Where an earlier version went, so that an upgrade lands there.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quibora ${QB_VERSION_TEXT}"

VIProductVersion "${QB_VERSION}.0"
VIFileVersion "${QB_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Quibora"
VIAddVersionKey /LANG=1033 "CompanyName" "Quibora Labs"
VIAddVersionKey /LANG=1033 "FileDescription" "Quibora Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${QB_VERSION_TEXT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${QB_VERSION_TEXT}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "© 2025 Quibora Labs. All rights reserved."

!define MUI_ICON "${QB_ICON}"
!define MUI_UNICON "${QB_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quibora.exe"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.DataPage un.DataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

; The program's languages; the installer takes the one of the system, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Arabic"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Hindi"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "Turkish"
!insertmacro MUI_LANGUAGE "SimpChinese"

!include "installer_texts.nsh"

Var RemoveData
Var RemoveDataBox

; Files in use cannot be replaced: asks for the program to be closed while its single-instance
; mutex exists. Silent, or when the user cancels, the setup ends with exit code 2.
!macro QB_WAIT_UNTIL_CLOSED
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\${QB_APP_ID}") p .r0'
    ${If} $0 P= 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(QbCloseFirst)" /SD IDCANCEL IDRETRY qb_retry
    SetErrorLevel 2
    Quit
    qb_retry:
  ${Loop}
!macroend

Function .onInit
  !insertmacro QB_WAIT_UNTIL_CLOSED
FunctionEnd

Section "Quibora"
  SetShellVarContext current
  ; An earlier version's files go through its own uninstaller, which knows them and keeps the
  ; user's data; "_?=" runs it in place, so it is done when ExecWait returns.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\uninstall.exe"
    ExecWait '"$1\uninstall.exe" /S _?=$1'
    Delete "$1\uninstall.exe"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${QB_STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Started from the Start menu, the program's folder is its working folder.
  CreateShortCut "$SMPROGRAMS\Quibora.lnk" "$INSTDIR\quibora.exe" "" "$INSTDIR\quibora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quibora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${QB_VERSION_TEXT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quibora Labs"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quibora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $2 $3
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  !insertmacro QB_WAIT_UNTIL_CLOSED
  StrCpy $RemoveData 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveData 1
  ${EndIf}
FunctionEnd

; The one choice of the uninstaller: the user's settings and history stay unless ticked.
Function un.DataPage
  !insertmacro MUI_HEADER_TEXT "$(QbDataTitle)" "$(QbDataSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 24u "$(QbRemoveData)"
  Pop $RemoveDataBox
  ${If} $RemoveData == 1
    ${NSD_Check} $RemoveDataBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.DataPageLeave
  ${NSD_GetState} $RemoveDataBox $RemoveData
  ${If} $RemoveData == ${BST_CHECKED}
    StrCpy $RemoveData 1
  ${Else}
    StrCpy $RemoveData 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro QB_REMOVE_PROGRAM_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever else the user put there stays.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quibora.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $RemoveData == 1
    RMDir /r "${DATA_DIR}"
    RMDir "${DATA_PARENT}"
  ${EndIf}
SectionEnd
