#pragma once

#include <QWidget>

class CEladticTitle;
class CElasticWnd;
class CMyCtrlList;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The controls of the playback option panel, by their object names.
struct Ui_CPlaybackOption
{
    QWidget *searchOption = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *searchBtn = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QTreeWidgetItem *domainItem = nullptr;
    QTreeWidgetItem *regionItem = nullptr;
    QWidget *advanceSearchWidget = nullptr;
    QLabel *startLabel = nullptr;
    QTimeEdit *startTime = nullptr;
    QLabel *endLabel = nullptr;
    QTimeEdit *endTime = nullptr;
    QLabel *segmentLabel = nullptr;
    QComboBox *comboBox = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *searchBtn2 = nullptr;
    QWidget *keyFrame = nullptr;
    QLabel *sourceLabel = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QLabel *frameStartLabel = nullptr;
    QDateTimeEdit *dateTimeEdit = nullptr;
    QLabel *intervalLabel = nullptr;
    QComboBox *comboBox_3 = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QWidget *panel);
};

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
    const Ui_CPlaybackOption &Form() const { return m_ui; }

private:
    Ui_CPlaybackOption m_ui;
    CElasticWnd *m_sections[kSections] = {};
    CEladticTitle *m_titles[kSections] = {};
    CMyCtrlList *m_recordList = nullptr;
    CMyCtrlList *m_downloadList = nullptr;
};
