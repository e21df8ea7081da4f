#pragma once

#include <QWidget>

#include <memory>

class Ui_CSearchResultPage;

// A result page form kept with the playback widgets; nothing builds it and it
// has no behaviour.
class CSearchResultPage : public QWidget
{
    Q_OBJECT
public:
    explicit CSearchResultPage(QWidget *parent = nullptr);
    ~CSearchResultPage() override;

private:
    std::unique_ptr<Ui_CSearchResultPage> m_ui;
};
