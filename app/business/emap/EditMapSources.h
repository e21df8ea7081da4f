#pragma once

#include "OperatorPicture.h"

#include <QDialog>
#include <QString>

#include <memory>

class Ui_CEditMapSources;

// The dialog that adds a map source: the operator picks a picture and names
// it. On OK the picture is copied into the maps folder (under a free name,
// never over another map's picture; a picture already there is used in
// place) and image() is its file name there. Only a regular file is taken.
// Its header and its copy are read off the GUI thread; meanwhile Cancel,
// Escape, closing the dialog or the program's quit give up the whole
// placement at once, whatever the reads wait for, and a copy given up is
// removed. GUI thread only.
class CEditMapSources : public QDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget *parent = nullptr);
    ~CEditMapSources() override;

    void Translation();

    // After acceptance: the picture's file name in the maps folder, the name
    // and the description.
    QString image() const { return m_strImage; }
    QString name() const { return m_strName; }
    QString description() const { return m_strDesc; }
    Ui_CEditMapSources *form() const { return ui.get(); }

    // Where a picture lands in the maps folder: itself when it lies there
    // already, else its own file name or, when that is taken, the first free
    // "<base>-<n>.<suffix>". Empty when no name is free.
    static QString CopyTarget(const QString &source, const QString &mapsFolder);

public slots:
    // While the picture is being placed, gives the placement up first.
    void reject() override;

private slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

private:
    // The picture's header, and its file name in the maps folder once copied
    // there (empty when it could not be).
    struct Placed
    {
        OperatorPicture::Picture checked;
        QString target;
        // The copy it made (not a picture used in place), removed when the
        // placement is given up.
        QString made;
    };
    struct Placement;
    static void Place(const std::shared_ptr<Placement> &placement, const QString &path,
                      const QString &mapsFolder);
    // False when the placement was given up (or the program quits) first.
    bool placeOffTheWindowsThread(const QString &path, const QString &mapsFolder, Placed *placed);
    void giveUpPlacement();
    void tell(const char *key);

    std::unique_ptr<Ui_CEditMapSources> ui;
    QString m_strImage;
    QString m_strName;
    QString m_strDesc;
    // The placement under way, shared with its thread.
    std::shared_ptr<Placement> m_placement;
};
