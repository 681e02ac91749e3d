#pragma once
// The one home of the pictures that a project, the settings or the program's folder name: the
// picture element, the projector and its dialog, the switch's own pictures, the widget
// library's picture files, the front panel's icon, a compiled program's ICON.ICO and the title
// picture TITEL.BMP. Nothing else in src/ reads a picture by name or lets Qt pick a reader (the
// check check_picture_home, on the built code).
//
// A file is opened once (platform/OpenedFile.h: a regular file only, so a pipe or a device holds
// nothing up) and read through that opening only; its bytes are decoded by the reader of the
// format they start with, among the formats the program shows: BMP, GIF and JPEG, and ICO for
// icons. Qt is never left to choose a reader, since its choice by content reaches SVG, whose
// reader opens every file an SVG names (<image xlink:href>) by itself; nor is a reader handed a
// name it could open. GIF, JPEG and ICO are read by Qt's plugins from Qt's own plugin folder
// (platform/CodeGate.h, KeepQtPluginsInQtsFolder); without its plugin a format is not read.
//
// A picture holds only what its bytes give: a BMP is decoded into a cleared picture, also one
// whose rows run from the top down (Qt's reader leaves what a file cut short or a run-length code
// that ends early does not reach as the memory was, and calls that success), a GIF's first
// picture with a colour table of its own is put on its screen here (Qt's reader fills the screen
// around it with a colour of that table before reading the table), the others' readers give
// every pixel or fail. Bytes and a file of the same bytes give the same picture. What decoding takes is counted before it
// starts (platform/PictureWork.h), and a picture that would take more than a photograph is not
// decoded: a JPEG of many scans or of too much work, a GIF whose codes make far more pixels than
// it has or fill little of the screen Qt's reader makes for it, an icon file's picture larger than
// an icon, and no picture larger than Qt's allocation limit.
//
// What is not shown says why, in the current language, where the caller asks (`why`).

#include <QByteArray>
#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

enum class TPictureFormat { None, Bmp, Gif, Jpeg, Ico };

// What a picture is for: shown (BMP, GIF, JPEG) or an icon (those and ICO).
enum class TPictureUse { Shown, Icon };

// A larger file is not read.
constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;

// An icon file's pictures after the first 16 are not read: a file may list one picture any
// number of times.
constexpr int kMaxIconPictures = 16;
// An icon file's directory says no picture is larger than this a side, but a PNG inside may be
// any size: one larger is not decoded, and the icon ends before it.
constexpr int kMaxIconSide = 256;

// The format the bytes start with; None for any other content.
TPictureFormat PictureFormatOf(QByteArrayView head);

// The picture the bytes hold (an icon file's first), in a format the use takes; a null picture
// when they hold none or it cannot be decoded, and then *why says why ("PNG is not among the
// picture formats: BMP, GIF, JPEG"). A JPEG's stated orientation is applied.
QImage DecodePicture(const QByteArray& bytes, TPictureUse use = TPictureUse::Shown,
                     QString* why = nullptr);

// The picture of the file (see DecodePicture); a null picture when the name leads to no
// regular file, the file is larger than kMaxPictureFileBytes or holds no picture the use takes.
QImage ReadPictureFile(const QString& name, TPictureUse use = TPictureUse::Shown,
                       QString* why = nullptr);

// The icon of the file: the pictures of an icon file (one per size it brings), the first
// kMaxIconPictures of them up to one larger than kMaxIconSide, or the one picture of a BMP or
// JPEG, a GIF's up to one larger than kMaxIconSide; a null icon (and *why) as ReadPictureFile
// gives a null picture.
QIcon ReadIconFile(const QString& name, QString* why = nullptr);
// The same icon's pictures, to be made an icon where pixmaps may be made.
QList<QImage> ReadIconPictures(const QString& name, QString* why = nullptr);

// "The picture "<name>" is not shown: <why>." in the current language, the name quoted as the
// language quotes it („…“, « … »).
QString PictureNotShownText(const QString& name, const QString& why);

// A file dialog's filter of the pictures shown, "Pictures (*.bmp *.gif *.jpg *.jpeg)", in the
// current language.
QString PictureFileFilter();
