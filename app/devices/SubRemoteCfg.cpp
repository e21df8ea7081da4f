#include "SubRemoteCfg.h"

CSubRemoteCfg::CSubRemoteCfg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CSubRemoteCfg"));
}

void CSubRemoteCfg::OnGetParamCallback(int, long, void *, int)
{
    m_calls.Note(QStringLiteral("get"));
}

void CSubRemoteCfg::OnSetParamCallback(int, long, void *, int)
{
    m_calls.Note(QStringLiteral("set"));
}
