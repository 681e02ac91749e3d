#pragma once
// Starting a program and opening, printing or exploring a document, folder or address, as the
// program-start components ask for it: programs are started detached, documents and
// addresses go to the desktop's default application, printing goes to the print system, all
// through platform/CodeGate.h.

#include <QString>

#include <functional>

struct TLaunchRequest {
    QString Operation;   // "" or "OPEN", "PRINT", "EXPLORE", any case
    QString File;        // program, document, folder or address; Windows-style names resolved
    QString Parameters;  // command-line arguments of a program, split as a shell would
    QString Folder;      // working folder of a started program; empty: the current one
};

enum class TLaunchResult {
    Done,
    NotFound,     // no such program, document or folder
    Unsupported,  // an operation this system does not offer
    Failed,       // it exists, but starting or handing it on failed
    Refused,      // a program that another user could have changed or put there
};

// Carries the request out through the installed launcher (the system's by default); *why
// gets the reason of a refusal or a failed start where there is one.
TLaunchResult Launch(const TLaunchRequest& request, QString* why = nullptr);

// The program's own launcher: what Launch uses unless a test installs another. A program is
// started as a judged file (platform/JudgedFile.h).
TLaunchResult SystemLaunch(const TLaunchRequest& request, QString* why = nullptr);

using TLauncher = std::function<TLaunchResult(const TLaunchRequest&)>;
// Installs a launcher in place of the system's; an empty one restores it.
void SetLauncher(TLauncher launcher);

// Whether the desktop names a web browser for web addresses ($BROWSER, or the default that
// xdg-settings or xdg-mime give). The desktop's URL opener reports success without one, so
// the caller asks first.
bool WebBrowserConfigured();
// Installs a check in place of the system's (tests); an empty one restores it.
void SetWebBrowserCheck(std::function<bool()> check);

// The text that tells the user, in the current language, why the file was not started (why:
// the reason Launch gave).
QString LaunchFailureText(TLaunchResult result, const TLaunchRequest& request,
                          const QString& why = QString());
