; The Glyphsmith setup program: installs for the current user, without administrator
; rights, into %LOCALAPPDATA%\Programs\Glyphsmith, with a Start menu entry and .imt
; opening in Glyphsmith; .vkp too when the user ticks it on a page of its own (unticked
; when another program, a flasher, opens them). Its uninstaller removes exactly what it
; installed, the program's cache with it, and gives the extensions back.
; scripts/windows/package.sh runs makensis with these defines:
;   VERSION      the program's version, the project version of CMakeLists.txt
;   COPYRIGHT    its copyright line
;   OUTFILE      the setup program to write
;   ICON         the program's .ico
;   PICTURE      the picture of the Finish page, a 164 x 314 BMP
;   FILES        a list of SetOutPath and File lines, the portable folder's files
;   UNFILES      a list of Delete and RMDir lines, the same files and their folders
; A 64-bit installer, as the programs are.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"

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

; Whether .vkp patches open in Glyphsmith, and the program that opens them now.
Var AssociateVkp
Var VkpHolder
Var VkpBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\glyphsmith.exe"
!insertmacro MUI_PAGE_DIRECTORY
Page custom AssociationPage AssociationPageLeave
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
LangString AssociationTitle ${LANG_ENGLISH} "Patches"
LangString AssociationTitle ${LANG_HUNGARIAN} "Javítások"
LangString AssociationTitle ${LANG_RUSSIAN} "Патчи"
LangString AssociationTitle ${LANG_UKRAINIAN} "Патчі"
LangString AssociationSubtitle ${LANG_ENGLISH} "Which program opens .vkp patches"
LangString AssociationSubtitle ${LANG_HUNGARIAN} "Melyik program nyissa meg a .vkp javításokat"
LangString AssociationSubtitle ${LANG_RUSSIAN} "Какая программа открывает патчи .vkp"
LangString AssociationSubtitle ${LANG_UKRAINIAN} "Яка програма відкриває патчі .vkp"
LangString AssociateVkpText ${LANG_ENGLISH} "Open .vkp patches in Glyphsmith"
LangString AssociateVkpText ${LANG_HUNGARIAN} "A .vkp javítások megnyitása a Glyphsmith programmal"
LangString AssociateVkpText ${LANG_RUSSIAN} "Открывать патчи .vkp в Glyphsmith"
LangString AssociateVkpText ${LANG_UKRAINIAN} "Відкривати патчі .vkp у Glyphsmith"
LangString VkpHeldText ${LANG_ENGLISH} "They open in another program now ($VkpHolder), a flasher perhaps. Unticked, it keeps them, and Glyphsmith is offered under Open with."
LangString VkpHeldText ${LANG_HUNGARIAN} "Most egy másik program nyitja meg őket ($VkpHolder), talán egy flashelő. Bejelölés nélkül az marad, a Glyphsmith pedig a Társítás menüben választható."
LangString VkpHeldText ${LANG_RUSSIAN} "Сейчас их открывает другая программа ($VkpHolder), возможно, прошивальщик. Если не отмечать, она их сохранит, а Glyphsmith будет в списке «Открыть с помощью»."
LangString VkpHeldText ${LANG_UKRAINIAN} "Зараз їх відкриває інша програма ($VkpHolder), можливо, прошивальник. Якщо не позначати, вона їх збереже, а Glyphsmith буде в списку «Відкрити за допомогою»."

; The program that opens .vkp files now decides the page's first answer: Glyphsmith takes
; them only from no program or from itself, unless the user ticks the box.
Function .onInit
  ; The user's own classes first: Windows merges them over the machine's in HKCR.
  ReadRegStr $VkpHolder HKCU "${CLASSES}\.vkp" ""
  ${If} $VkpHolder == ""
    ReadRegStr $VkpHolder HKCR ".vkp" ""
  ${EndIf}
  ${If} $VkpHolder == ""
  ${OrIf} $VkpHolder == "${APP}.Patch"
    StrCpy $AssociateVkp ${BST_CHECKED}
  ${Else}
    StrCpy $AssociateVkp ${BST_UNCHECKED}
  ${EndIf}
FunctionEnd

Function AssociationPage
  !insertmacro MUI_HEADER_TEXT "$(AssociationTitle)" "$(AssociationSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "$(AssociateVkpText)"
  Pop $VkpBox
  ${NSD_SetState} $VkpBox $AssociateVkp
  ${If} $VkpHolder != ""
  ${AndIf} $VkpHolder != "${APP}.Patch"
    ${NSD_CreateLabel} 0 20u 100% 40u "$(VkpHeldText)"
    Pop $0
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function AssociationPageLeave
  ${NSD_GetState} $VkpBox $AssociateVkp
FunctionEnd

; Glyphsmith can open EXT, through the class PROGID: offered under Open with.
!macro OfferFor EXT PROGID DESCRIPTION
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\glyphsmith.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\glyphsmith.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
!macroend

; EXT opens in Glyphsmith; the program that opened it before is kept to be given it back.
!macro Associate EXT PROGID DESCRIPTION
  !insertmacro OfferFor "${EXT}" "${PROGID}" "${DESCRIPTION}"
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
  ${If} $AssociateVkp == ${BST_CHECKED}
    !insertmacro Associate ".vkp" "${APP}.Patch" "$(PatchType)"
  ${Else}
    !insertmacro OfferFor ".vkp" "${APP}.Patch" "$(PatchType)"
  ${EndIf}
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
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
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
  ; The program's cache (prepared replacement pictures); the settings stay for a next
  ; installation.
  RMDir /r "$LOCALAPPDATA\${COMPANY}\${APP}\cache"
  RMDir "$LOCALAPPDATA\${COMPANY}\${APP}"
  RMDir "$LOCALAPPDATA\${COMPANY}"
SectionEnd
