#pragma once

#include <QDialog>

#include <memory>

class Ui_CPathListEditer;

// A dialog that edits a list of directories, one per row: plus asks for a
// directory and inserts it above the current row, minus removes the current
// row. The list travels as one text, each path followed by ";". GUI thread.
class CPathListEditer : public QDialog
{
    Q_OBJECT
public:
    explicit CPathListEditer(QWidget *parent = nullptr);
    ~CPathListEditer() override;

    // One row per non-empty part of text split at ";".
    void setPathList(const QString &text);
    // The non-empty rows from top to bottom, each followed by ";".
    QString pathList() const;

private slots:
    void on_m_btnPlus_clicked();
    void on_m_btnDiv_clicked();
    void on_m_btnOK_clicked();
    void on_m_btnCancle_clicked();

private:
    std::unique_ptr<Ui_CPathListEditer> m_ui;
};
