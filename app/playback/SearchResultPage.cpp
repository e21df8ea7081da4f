/*
 * Builds the form's widgets and keeps its list from wrapping into further rows or columns.
 */
#include "SearchResultPage.h"

#include "ui_SearchResultPage.h"

CSearchResultPage::CSearchResultPage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_CSearchResultPage>())
{
    m_ui->setupUi(this);
    m_ui->listWidget->setWrapping(false);
}

// Defined here, where the type m_ui deletes is complete.
CSearchResultPage::~CSearchResultPage() = default;
