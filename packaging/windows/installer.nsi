; The Glyphsmith setup program: installs for the current user, without administrator
; rights, into %LOCALAPPDATA%\Programs\Glyphsmith, with a Start menu entry and .imt and
; .vkp opening in Glyphsmith; its uninstaller removes exactly what it installed.
; scripts/windows/package.sh runs makensis with these defines:
;   VERSION      the program's version, "2.04"
;   COPYRIGHT    its copyright line
;   OUTFILE      the setup program to write
;   ICON         the program's .ico
;   FILES        a list of SetOutPath and File lines, the portable folder's files
;   UNFILES      a list of Delete and RMDir lines, the same files and their folders
; A 64-bit installer, as the programs are.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"

!define APP "Glyphsmith"
!define COMPANY "Velmor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define CLASSES "Software\Classes"
; Where an extension's default program was another's, it is kept under this value and
; given back on uninstalling.
!define PREVIOUS "${APP}.Previous"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\glyphsmith.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The program's languages; the system's is taken, English where it is none of them.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Hungarian"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "Ukrainian"

LangString ProjectType ${LANG_ENGLISH} "Glyphsmith project"
LangString ProjectType ${LANG_HUNGARIAN} "Glyphsmith projekt"
LangString ProjectType ${LANG_RUSSIAN} "Проект Glyphsmith"
LangString ProjectType ${LANG_UKRAINIAN} "Проєкт Glyphsmith"
LangString PatchType ${LANG_ENGLISH} "VKP patch"
LangString PatchType ${LANG_HUNGARIAN} "VKP javítás"
LangString PatchType ${LANG_RUSSIAN} "Патч VKP"
LangString PatchType ${LANG_UKRAINIAN} "Патч VKP"

; EXT opens in Glyphsmith through the class PROGID.
!macro Associate EXT PROGID DESCRIPTION
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\glyphsmith.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\glyphsmith.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
  ReadRegStr $0 HKCU "${CLASSES}\${EXT}" ""
  ${If} $0 != ""
  ${AndIf} $0 != "${PROGID}"
    WriteRegStr HKCU "${CLASSES}\${EXT}" "${PREVIOUS}" $0
  ${EndIf}
  WriteRegStr HKCU "${CLASSES}\${EXT}" "" "${PROGID}"
!macroend

!macro Unassociate EXT PROGID
  ReadRegStr $0 HKCU "${CLASSES}\${EXT}" ""
  ${If} $0 == "${PROGID}"
    ReadRegStr $1 HKCU "${CLASSES}\${EXT}" "${PREVIOUS}"
    ${If} $1 != ""
      WriteRegStr HKCU "${CLASSES}\${EXT}" "" $1
    ${Else}
      DeleteRegValue HKCU "${CLASSES}\${EXT}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\${EXT}" "${PREVIOUS}"
  DeleteRegValue HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
!macroend

!define SHCNE_ASSOCCHANGED 0x08000000
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
!macroend

Section
  SetShellVarContext current
  ; An earlier installation goes first, so that files it had and this one lacks do not
  ; stay behind; the folder and what the user added to it stay.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}

  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\glyphsmith.exe"

  !insertmacro Associate ".imt" "${APP}.Project" "$(ProjectType)"
  !insertmacro Associate ".vkp" "${APP}.Patch" "$(PatchType)"
  !insertmacro AssociationsChanged

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\glyphsmith.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  !insertmacro Unassociate ".imt" "${APP}.Project"
  !insertmacro Unassociate ".vkp" "${APP}.Patch"
  !insertmacro AssociationsChanged
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
