#pragma once

#include <QWidget>

class QVBoxLayout;

namespace wdconf {

// A collapsible navigation group: a title on top and, once built, a panel of
// buttons below it that shows while the group is expanded.
class CConfElasticWnd : public QWidget {
    Q_OBJECT
public:
    enum ElasticType {
        ElasticSystemInfo = 0,
        ElasticSystemCfg = 1,
        ElasticAlarm = 2,
        ElasticTools = 3,
        ElasticRecord = 4,
    };

    CConfElasticWnd(QWidget *parent, ElasticType type);

    ElasticType GetElasticType() const { return m_type; }
    QWidget *titleWidget() const { return m_title; }
    QWidget *centerWidget() const { return m_center; }
    bool isExpanded() const { return m_expanded; }

    // Replaces (and deletes) the previous title; the group watches its presses.
    void setTitleWidget(QWidget *title);
    // Replaces (and deletes) the previous centre.
    void setCenterWidget(QWidget *center);
    // Detaches the centre without deleting it, forgetting the shared buttons.
    void delCenterWidget();
    void setExpanding(bool expand);
    void setFixExpand(bool fixed);
    void setAutoExpand(bool autoExpand) { m_keepOpen = !autoExpand; }
    void setMargin(int margin);
    void setSpacing(int spacing);

signals:
    void expanded(QWidget *group);
    void sig_activeWidget();

public slots:
    bool isExpanding(bool bExpand);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ElasticType m_type;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_title = nullptr;
    QWidget *m_center = nullptr;
    bool m_expanded = false;
    bool m_keepOpen = false;
    bool m_fixed = false;
};

} // namespace wdconf
