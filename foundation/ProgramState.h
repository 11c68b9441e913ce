#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class clsTray;
class cGDIpToken;

// The one program-wide record of the main program. Every window, handler and
// connector reads and writes its fields directly; the main program has one
// thread, so there is no lock. The fields by which nested event loops see
// each other are blnModalOpen, blnCalloutShown, blnCancelAdding and
// bytProbeDone.
struct ProgramStateRecord {
    // Shared objects, owned by the record from start-up to exit.
    std::shared_ptr<clsTray> objTray;
    std::shared_ptr<cGDIpToken> objGdipToken;

    // Desktop clients' sync folders and the Skype program; empty when absent.
    QString strGoogleDriveFolder;
    QString strSkyDriveFolder;
    QString strDropboxFolder;
    QString strSkypePath;

    // The program folder and its parts, each ending in the separator but the file.
    QString strAppDataPath;
    QString strResourcesPath;
    QString strDataPath;
    QString strSettingsFile;

    // Window coordination.
    bool blnModalOpen = false;
    bool blnAuthBrowserOpen = false;
    QString strAuthResult;

    // Connectivity.
    bool blnInternetOK = false;
    std::uint8_t bytProbeDone = 0;

    // Settings taken at start-up and the prompt switches.
    bool blnUploadPrompt = false;
    bool blnStartupPrompt = false;
    bool blnDontShowNote = false;
    std::int16_t intMaxPhotos = 0;
    std::int32_t lngUploadSize = 0;
    std::int32_t lngSkin = 0;
    QString strCommandLine;

    // Adding photos.
    bool blnAddingFiles = false;
    bool blnCancelAdding = false;
    bool blnCalloutShown = false;
    double dblTotalSize = 0;
};

// The record of this process. Tests start from a fresh one with
// `ProgramState = ProgramStateRecord{};`.
extern ProgramStateRecord ProgramState;
