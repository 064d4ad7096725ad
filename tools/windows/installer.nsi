; The per-user installer of the Windows program, built by dist.py with makensis.
; It needs no administrator rights: the program goes under %LOCALAPPDATA%\Programs, the Start-menu
; entry into the user's own Start menu, the uninstall entry under HKCU. The program it installs is
; the installed build, which keeps its settings in %APPDATA%, so removing it leaves them.
;
; dist.py defines VERSION, SITE, PUBLISHER, OUTFILE, ICON, BITMAP (the finish pages' picture),
; SIZE_KIB and the two generated file lists: INSTALL_FILES (File lines) and UNINSTALL_FILES (the
; Delete and RMDir lines for the same files); SIGN, when given, is the command that signs a file
; ("%1" stands for it), run on the uninstaller it writes and on the installer itself.

; 64-bit and Unicode, as the program is: it starts wherever the program can run, with no 32-bit
; layer (a 64-bit Wine without its 32-bit half runs it too).
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifdef SIGN
!uninstfinalize '${SIGN}' = 0
!finalize '${SIGN}' = 0
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "FileFunc.nsh"

!define APPNAME "ЗЕЛТА Воронеж"
!define EXE "zelta-voronezh.exe"
!define UNINSTALLER "uninstall.exe"
!define NOTICES "licenses"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zelta-voronezh"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APPNAME}"
; A second install goes where the first went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"
; The uninstaller's page of parts offers the settings; the space they take says nothing there.
SpaceTexts none

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
; The notices of the code of others the program carries, as its licences ask them to travel with it.
!define MUI_FINISHPAGE_LINK "Лицензии Qt и других компонентов программы"
!define MUI_FINISHPAGE_LINK_LOCATION "$INSTDIR\${NOTICES}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${APPNAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${SITE}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${SITE}"

; Exit statuses besides NSIS's own (1 cancelled, 2 aborted): a copy of the program still runs,
; a newer version is installed.
!define STATUS_RUNNING 3
!define STATUS_NEWER 4

!macro RUNNING_COPY_FUNCTIONS UN
; The name the running program holds (a mutex, "Local\" + the name): "zelta-voronezh-" and the
; first 32 hex digits of the SHA-256 of its settings file's path and the user, both in lower
; case, joined by a line feed, in UTF-8. Only a copy that holds it knows --quit. $R5 = the name.
Function ${UN}MutexName
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $0 "$APPDATA\${APPNAME}\options.ini"
    System::Call 'advapi32::GetUserNameW(w .r1, *i ${NSIS_MAX_STRLEN}) i .r2'
    StrCpy $0 "$0$\n$1"
    System::Call 'user32::CharLowerW(w r0 r0)'
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r2'
    System::Alloc $2
    Pop $3
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p r3, i r2, p 0, p 0)'
    IntOp $2 $2 - 1
    System::Alloc 32
    Pop $4
    ; PROV_RSA_AES (24), CRYPT_VERIFYCONTEXT; CALG_SHA_256 (0x800c); HP_HASHVAL (2)
    System::Call 'advapi32::CryptAcquireContextW(*p .r5, p 0, p 0, i 24, i 0xF0000000) i .r1'
    System::Call 'advapi32::CryptCreateHash(p r5, i 0x800c, p 0, i 0, *p .r1) i .r0'
    System::Call 'advapi32::CryptHashData(p r1, p r3, i r2, i 0) i .r0'
    System::Call 'advapi32::CryptGetHashParam(p r1, i 2, p r4, *i 32, i 0) i .r0'
    System::Call 'advapi32::CryptDestroyHash(p r1)'
    System::Call 'advapi32::CryptReleaseContext(p r5, i 0)'
    StrCpy $R5 ""
    ${For} $0 0 15
        IntPtrOp $1 $4 + $0
        System::Call '*$1(&i1 .r2)'
        IntOp $2 $2 & 0xff
        IntFmt $2 "%02x" $2
        StrCpy $R5 "$R5$2"
    ${Next}
    System::Free $3
    System::Free $4
    StrCpy $R5 "Local\zelta-voronezh-$R5"
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; $R0 = 1 while a copy of the program in the folder on the stack runs. Any version of it holds
; its program file open, and a running program cannot be opened for writing.
Function ${UN}ProgramRunning
    Exch $R1
    Push $R2
    StrCpy $R0 0
    ${If} ${FileExists} "$R1\${EXE}"
        ClearErrors
        FileOpen $R2 "$R1\${EXE}" a
        ${If} ${Errors}
            StrCpy $R0 1
        ${Else}
            FileClose $R2
        ${EndIf}
    ${EndIf}
    Pop $R2
    Pop $R1
FunctionEnd

; Waits for the copy in the folder on the stack to end. A copy that holds the program's name
; knows --quit: it is asked to write its settings and end, as "Выход" does. Any other copy the
; rider closes and retries, or cancels; a silent run cannot ask, so it gives up. $R0 = 1 when it
; still runs.
Function ${UN}WaitForRunningCopy
    Exch $R3
    retry:
    Push $R3
    Call ${UN}ProgramRunning
    ${If} $R0 == 1
        Call ${UN}MutexName
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w R5) p .R6'
        ${If} $R6 P<> 0
            System::Call 'kernel32::CloseHandle(p R6)'
            DetailPrint "Программа $(^NameDA) работает: её просят завершиться."
            ExecWait '"$R3\${EXE}" --quit' $R6
            Push $R3
            Call ${UN}ProgramRunning
        ${EndIf}
    ${EndIf}
    ${If} $R0 == 1
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа $(^NameDA) сейчас работает.$\r$\n$\r$\nЗакройте её («Выход» в её окне или в меню её значка) и нажмите «Повтор». «Отмена» оставит всё как есть." /SD IDCANCEL IDRETRY retry
        DetailPrint "Программа $(^NameDA) работает: ничего не изменено."
    ${EndIf}
    Pop $R3
FunctionEnd
!macroend
!insertmacro RUNNING_COPY_FUNCTIONS ""
!insertmacro RUNNING_COPY_FUNCTIONS "un."

Function .onInit
    SetShellVarContext current
    ; An older version does not replace a newer one unasked, and a silent run never does.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $0 != ""
        ${VersionCompare} "$0" "${VERSION}" $1
        ${If} $1 == 1
            MessageBox MB_YESNO|MB_ICONQUESTION "Установлена более новая версия $(^NameDA): $0.$\r$\n$\r$\nЗаменить её версией ${VERSION}?" /SD IDNO IDYES older_accepted
            SetErrorLevel ${STATUS_NEWER}
            Quit
            older_accepted:
        ${EndIf}
    ${EndIf}
FunctionEnd

!define CLEANUP "/CLEANUP"
!define UPGRADE "/UPGRADE"

Function un.onInit
    SetShellVarContext current
    ; The copy that removes the uninstaller once it has ended: it waits up to 10 s for that.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} "$0" "${CLEANUP}" $1
    ${IfNot} ${Errors}
        ${For} $2 1 100
            ClearErrors
            Delete "$INSTDIR\${UNINSTALLER}"
            ${IfNot} ${Errors}
                ${Break}
            ${EndIf}
            Sleep 100
        ${Next}
        RMDir "$INSTDIR"
        Quit
    ${EndIf}
FunctionEnd

Section
    ; Nothing changes while the program runs, here or where the earlier copy is.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    Push "$INSTDIR"
    Call WaitForRunningCopy
    ${If} $R0 == 0
    ${AndIf} $0 != ""
        Push "$0"
        Call WaitForRunningCopy
    ${EndIf}
    ${If} $R0 == 1
        SetErrorLevel ${STATUS_RUNNING}
        Abort
    ${EndIf}

    ; An earlier copy leaves through its own uninstaller first, so a file that this version no
    ; longer ships does not stay behind. _?= keeps that uninstaller in place, so ExecWait waits.
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
        ExecWait '"$0\${UNINSTALLER}" /S ${UPGRADE} _?=$0' $1
        ${If} $1 != 0
            DetailPrint "Прежняя версия не удалена (код $1): ничего не изменено."
            SetErrorLevel $1
            Abort
        ${EndIf}
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}
    !include "${INSTALL_FILES}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The shortcut starts the program in its own folder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${APPNAME}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APPNAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${SITE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\${NOTICES}\index.txt"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    ; Run in place (_?=), the uninstaller is the process the caller waits for, to the end of
    ; the removal; started plainly it hands over to a copy of itself in %TEMP% and returns.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KIB}
SectionEnd

; The uninstaller's own file, the last one to go.
Function un.RemoveUninstaller
    ClearErrors
    Delete "$INSTDIR\${UNINSTALLER}"
    ${If} ${Errors}
        ; Run in place, the uninstaller is this very process: Windows lets a running program be
        ; moved out of the folder, though not deleted.
        GetTempFileName $1
        Delete "$1"
        ClearErrors
        Rename "$INSTDIR\${UNINSTALLER}" "$1"
        ${If} ${Errors}
            ; Where it cannot be moved either (Wine), a copy of it in %TEMP% removes it, and the
            ; folder, once this process has ended.
            GetTempFileName $1
            CopyFiles /SILENT "$INSTDIR\${UNINSTALLER}" "$1"
            Exec '"$1" ${CLEANUP} _?=$INSTDIR'
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "-un.Program"
    Push "$INSTDIR"
    Call un.WaitForRunningCopy
    ${If} $R0 == 1
        SetErrorLevel ${STATUS_RUNNING}
        Abort
    ${EndIf}
    ; Only what the installer put there: a file the user left in the folder keeps it.
    ClearErrors
    !include "${UNINSTALL_FILES}"
    ; The entry and the shortcut stay while any file does, so the removal can be run again.
    ${If} ${Errors}
        DetailPrint "Не все файлы удалены: запись о программе и ярлык оставлены."
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; Called by an upgrade, the installer removes the uninstaller itself once it has ended.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} "$0" "${UPGRADE}" $1
    ${If} ${Errors}
        Call un.RemoveUninstaller
    ${EndIf}
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APPNAME}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Kept unless the rider ticks it; a silent removal keeps them.
Section /o "un.Настройки программы"
    Delete "$APPDATA\${APPNAME}\options.ini"
    RMDir "$APPDATA\${APPNAME}"
SectionEnd
