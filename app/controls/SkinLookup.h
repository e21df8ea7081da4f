#pragma once

#include <QString>

// The skin values the common dialogs ask for: style sheet pieces of the skin
// files, icon paths and the border colour. This base answers every lookup as
// for a key missing from the skin (empty texts, the default border colour),
// which leaves the dialogs plain but working. The application installs the
// lookups over its skin files with SetCurrent.
//
// Called on the GUI thread.
class CSkinLookup
{
public:
    virtual ~CSkinLookup();

    // Style sheet piece of key (e.g. "/MultiView/POP_BKGround") in the skin
    // file fileName (e.g. "OEMStyle.conf"); empty when absent.
    virtual QString UIStyleSheet(const QString &key, const QString &fileName) const;

    // Path of the picture of icon name in group of the icon settings; empty
    // when absent, which shows no picture.
    virtual QString IconPath(const QString &name, const QString &group) const;

    // The border colour as a style text, "rgb(r,g,b);".
    virtual QString BorderColorText() const;

    // The lookups in use: the one installed last, else this base.
    static const CSkinLookup &Current();

    // Installs lookups (not owned; they must outlive their use). Null restores
    // the fallbacks.
    static void SetCurrent(const CSkinLookup *lookup);
};
