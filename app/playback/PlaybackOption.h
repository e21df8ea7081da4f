#pragma once

#include <QWidget>

#include <memory>

class CEladticTitle;
class CElasticWnd;
class CMyCtrlList;
class Ui_CPlaybackOption;

// A side panel of collapsible sections (record search, timeline, key frame,
// record list, download list) that the playback page does not use: nothing
// creates it and none of its controls is connected. Kept so that a later page
// layout can take it up; its texts come from the language files.
class CPlaybackOption : public QWidget
{
    Q_OBJECT
public:
    explicit CPlaybackOption(QWidget *parent = nullptr);
    ~CPlaybackOption() override;

    // Sets every visible text from its key again.
    void translation();

    // The sections, top to bottom.
    static constexpr int kSections = 5;
    CElasticWnd *Section(int index) const;
    const Ui_CPlaybackOption &Form() const { return *m_ui; }

private:
    std::unique_ptr<Ui_CPlaybackOption> m_ui;
    CElasticWnd *m_sections[kSections] = {};
    CEladticTitle *m_titles[kSections] = {};
    CMyCtrlList *m_recordList = nullptr;
    CMyCtrlList *m_downloadList = nullptr;
};
