#include "LoginDialog.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "DamagedFiles.h"
#include "DataCenter.h"
#include "DialogButtonStyle.h"
#include "GlobalAppData.h"
#include "IniSnapshot.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "controls/TipsDlg.h"
#include "UserPassword.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStringList>
#include <QThread>

namespace {

// Stands for a remembered login in the password field; never a secret.
const QString kRememberedPlaceholder = QStringLiteral("********");
constexpr int kDragRows = 30;
constexpr int kLeastCheckSide = 16;

QWidget *Named(QWidget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

LoginDialog::LoginDialog(QWidget *parent, bool newUserFolder) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowFlags(Qt::FramelessWindowHint);
    resize(428, 308);

    m_lbTitle = new QLabel(this);
    Named(m_lbTitle, "m_lbTitle")->setGeometry(13, 8, 401, 20);
    m_body = Named(new QWidget(this), "widget");
    m_body->setGeometry(30, 40, 361, 241);

    auto *grid = Named(new QWidget(m_body), "layoutWidget");
    grid->setGeometry(30, 10, 301, 141);
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_lbUserName = new QLabel(grid);
    Named(m_lbUserName, "m_lbUserName");
    m_usrCombo = new QComboBox(grid);
    Named(m_usrCombo, "m_usrCombo");
    m_usrCombo->setEditable(true);
    m_lbPassword = new QLabel(grid);
    Named(m_lbPassword, "m_lbPassword");
    m_PswEdit = new QLineEdit(grid);
    Named(m_PswEdit, "m_PswEdit");
    m_PswEdit->setEchoMode(QLineEdit::Password);
    m_PswEdit->setMaxLength(kMaxUserPasswordChars);
    m_lbPort = new QLabel(grid);
    Named(m_lbPort, "m_lbPort");
    m_portEdit = new QLineEdit(grid);
    Named(m_portEdit, "m_portEdit");
    gridLayout->addWidget(m_lbUserName, 0, 0);
    gridLayout->addWidget(m_usrCombo, 0, 1);
    gridLayout->addWidget(m_lbPassword, 1, 0);
    gridLayout->addWidget(m_PswEdit, 1, 1);
    gridLayout->addWidget(m_lbPort, 2, 0);
    gridLayout->addWidget(m_portEdit, 2, 1);

    auto *checks = Named(new QWidget(m_body), "layoutWidget_1");
    checks->setGeometry(55, 150, 281, 21);
    auto *checkLayout = new QHBoxLayout(checks);
    checkLayout->setObjectName(QStringLiteral("horizontalLayout"));
    checkLayout->setContentsMargins(0, 0, 0, 0);
    m_SaveBtn = new CPictureButton(checks);
    Named(m_SaveBtn, "m_SaveBtn");
    m_SaveBtn->setStyleSheet(QStringLiteral("QToolButton{\nborder: 0px;\n}\n\n\n"));
    m_lbSavePW = new QLabel(checks);
    Named(m_lbSavePW, "m_lbSavePW");
    m_Autobtn = new CPictureButton(checks);
    Named(m_Autobtn, "m_Autobtn");
    m_Autobtn->setStyleSheet(QStringLiteral("QToolButton{\nborder: 0px;\n}\n"));
    m_lbAuto = new QLabel(checks);
    Named(m_lbAuto, "m_lbAuto");
    for (CPictureButton *check : {m_SaveBtn, m_Autobtn}) {
        check->setCheckable(true);
        check->setFocusPolicy(Qt::NoFocus);
    }
    checkLayout->addWidget(m_SaveBtn);
    checkLayout->addWidget(m_lbSavePW);
    checkLayout->addWidget(m_Autobtn);
    checkLayout->addWidget(m_lbAuto);

    m_OKBtn = new CPictureButton(m_body);
    Named(m_OKBtn, "m_OKBtn")->setGeometry(80, 200, 81, 31);
    m_CancelBtn = new CPictureButton(m_body);
    Named(m_CancelBtn, "m_CancelBtn")->setGeometry(210, 200, 81, 31);
    for (CPictureButton *button : {m_OKBtn, m_CancelBtn}) {
        button->setMinimumSize(81, 31);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setStyleSheet(DialogButtonStyleSheet(true));
    }
    setTabOrder(m_usrCombo, m_PswEdit);
    setTabOrder(m_PswEdit, m_OKBtn);
    setTabOrder(m_OKBtn, m_CancelBtn);
    setTabOrder(m_CancelBtn, m_portEdit);

    const QString users = CAppPaths::UserDir();
    if (newUserFolder || !QDir(users).exists()) {
        m_OKBtn->setEnabled(false);
        QDir().mkpath(users);
    }

    CGlobalAppData *app = CGlobalAppData::Instance();
    if (app->GetOEMType() == 2) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_body->setGeometry(110, 50, 321, 231);
        grid->setGeometry(100, 20, 211, 141);
        checks->setGeometry(100, 160, 211, 21);
        m_OKBtn->setGeometry(110, 190, 81, 31);
        m_CancelBtn->setGeometry(220, 190, 81, 31);
        m_body->setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;}"));
        const QString back = QStringLiteral("CPictureButton{border: 0px; background-image:url(%1/buttons/Tarvo_login.png);}")
                                 .arg(CAppPaths::ResourcesDir());
        m_CancelBtn->setStyleSheet(back);
        m_OKBtn->setStyleSheet(back);
    }

    CIniSnapshot config(CAppPaths::GlobalConfigFile());
    if (config.IsValid()) {
        QSettings &settings = config.Settings();
        setWindowTitle(settings.value(QStringLiteral("Basic/Title"), QStringLiteral("ZEB")).toString());
        m_usrCombo->addItem(settings.value(QStringLiteral("Login/User")).toString());
        m_SaveBtn->setChecked(settings.value(QStringLiteral("Login/RemeberPW")).toBool());
        m_Autobtn->setChecked(settings.value(QStringLiteral("Login/AutoLogin")).toBool());
        if (m_SaveBtn->isChecked() && !settings.value(QStringLiteral("Login/PW")).toString().isEmpty()) {
            m_PswEdit->setText(kRememberedPlaceholder);
            m_bRemembered = true;
        }
    }
    setWindowIcon(QIcon(app->GetIconPath(QStringLiteral("IPC"), QStringLiteral("MainWnd"))));
    app->SetBtnPicState(m_SaveBtn, QStringLiteral("Login_Operate_Chk"), CAppSkin::kPictureFile);
    app->SetBtnPicState(m_Autobtn, QStringLiteral("Login_Operate_Chk"), CAppSkin::kPictureFile);
    // The check boxes are squares as tall as their captions' text, whatever
    // size the skin's picture has; the picture is scaled to them.
    const int checkSide = qMax(kLeastCheckSide, m_lbSavePW->fontMetrics().height());
    for (CPictureButton *check : {m_SaveBtn, m_Autobtn}) {
        check->setMinimumSize(checkSide, checkSide);
        check->setMaximumSize(checkSide, checkSide);
    }
    if (checks->height() < checkSide)
        checks->resize(checks->width(), checkSide);

    connect(m_OKBtn, &QToolButton::clicked, this, &LoginDialog::onOkClicked);
    connect(m_CancelBtn, &QToolButton::clicked, this, &LoginDialog::onCancelClicked);
    connect(m_SaveBtn, &QToolButton::clicked, this, &LoginDialog::onSaveClicked);
    connect(m_Autobtn, &QToolButton::clicked, this, &LoginDialog::onAutologinClicked);
    // Enter in the user name or the password logs in.
    connect(m_PswEdit, &QLineEdit::returnPressed, this, &LoginDialog::onOkClicked);
    if (QLineEdit *typed = m_usrCombo->lineEdit())
        connect(typed, &QLineEdit::returnPressed, this, &LoginDialog::onOkClicked);
    // Any edit replaces the placeholder by what the operator types.
    connect(m_PswEdit, &QLineEdit::textEdited, this, [this] { m_bRemembered = false; });
    connect(m_usrCombo, &QComboBox::editTextChanged, this, [this] {
        if (m_bRemembered) {
            m_bRemembered = false;
            m_PswEdit->clear();
        }
    });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(qMax(0, (area.width() - width()) / 2), qMax(0, (area.height() - height()) / 2));
    }
    translation();
    m_lbPort->hide();
    m_portEdit->hide();
    m_usrCombo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), m_usrCombo));
    m_OKBtn->setFocus();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::translation()
{
    m_lbTitle->setText(CGlobalAppData::Instance()->GetOEMType() == 2 ? QString()
                                                                     : Tr("Login.Video Surveillance System"));
    m_lbUserName->setText(Tr("Login.Username:"));
    m_lbPassword->setText(Tr("Login.Password:"));
    m_lbPort->setText(Tr("Port:"));
    m_lbSavePW->setText(Tr("Login.Save"));
    m_lbAuto->setText(Tr("Login.Auto"));
    m_CancelBtn->setText(Tr("Login.Cancel"));
    m_OKBtn->setText(Tr("Login.OK"));
    FitDialogButton(m_OKBtn);
    FitDialogButton(m_CancelBtn);
}

int LoginDialog::exec()
{
    if (m_Autobtn->isChecked()) {
        onOkClicked();
        if (result() == QDialog::Accepted)
            return QDialog::Accepted;
    }
    return QDialog::exec();
}

void LoginDialog::Warn(const char *key)
{
    WarnText(Tr(key));
}

void LoginDialog::WarnText(const QString &text)
{
    TipsDlg::Warn(nullptr, text);
}

void LoginDialog::WarnDamagedFiles(std::uint64_t since, const QStringList &unreadablePasswords)
{
    QStringList lines = DamagedFileLines(since);
    QString text;
    if (!lines.isEmpty() || unreadablePasswords.isEmpty()) {
        if (lines.isEmpty())
            lines << Tr("System.More files than can be listed; see the log");
        text = Tr("System.Some files could not be read and were left out of this session:") +
            QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }
    if (!unreadablePasswords.isEmpty()) {
        // The log names every one.
        constexpr int kNamesShown = 20;
        QString names = unreadablePasswords.mid(0, kNamesShown).join(QStringLiteral(", "));
        if (unreadablePasswords.size() > kNamesShown)
            names += QStringLiteral(", …");
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += Tr("System.These devices are not logged in, as their stored passwords cannot be read: "
                   "%1. Type each password again in the device's settings, or put the right password "
                   "key back.")
                    .arg(names);
    }
    WarnText(text);
}

void LoginDialog::onOkClicked()
{
    if (!QDir(CAppPaths::UserDir()).exists()) {
        Warn(QT_TR_NOOP("Tip.Can't find the user!"));
        return;
    }
    const QString name = m_usrCombo->currentText();
    const QString folder = CAppPaths::UserFolder(name);
    if (folder.isEmpty() || !QFile::exists(QDir(folder).filePath(QStringLiteral("userinfo.xml")))) {
        Warn(QT_TR_NOOP("Tip.Can't find the user!"));
        return;
    }

    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    CDataCenter *store = CDataCenter::Instance();
    int load = LOGIN_LOAD_OK;
    int checked;
    if (m_bRemembered) {
        checked = store->VerifyRememberedLogin(name);
        if (checked == USER_PASSWORD_OK) {
            if (store->SetUser(name))
                load = store->ReadAllXmlInfo();
            else
                checked = USER_NOT_FOUND;
        }
    } else {
        checked = CheckPasswordAway(name, m_PswEdit->text());
        if (checked == USER_PASSWORD_OK)
            checked = store->LoginCheckedUser(name, &load);
    }
    if (checked == USER_NOT_FOUND) {
        // The account file is there but holds no account that can log in.
        const QString account = QDir(folder).filePath(QStringLiteral("userinfo.xml"));
        AtomicFile::ReportDamaged(account, CReason(QT_TR_NOOP("Reason.no account that can log in")),
                                  QString());
        WarnText(
            Tr("Tip.The account file %1 cannot be read, so this user cannot log in. It is left as it is. The "
               "administrator can write a new account of his own with adminsetup --restore-admin.")
                .arg(account));
        return;
    }
    if (checked != USER_PASSWORD_OK) {
        Warn(QT_TR_NOOP("Tip.The password error!"));
        // The operator types the password again; the name stays.
        m_bRemembered = false;
        m_PswEdit->clear();
        m_PswEdit->setFocus();
        return;
    }
    if (load & LOGIN_LOAD_DATABASE_ERROR)
        Warn(QT_TR_NOOP("System.Database Error"));
    if (load & (LOGIN_LOAD_FILES_DAMAGED | LOGIN_LOAD_PASSWORDS_UNREADABLE))
        WarnDamagedFiles(reportedBefore, store->DevicesWithUnreadablePasswords());
    SaveLoginKeys(name);
    accept();
}

int LoginDialog::CheckPasswordAway(const QString &name, const QString &password)
{
    PasswordCheck check = m_passwordCheck;
    if (!check) {
        check = [](const QString &user, const QString &typed) {
            return CDataCenter::Instance()->VerifyUserPassword(user, typed);
        };
    }
    int checked = USER_PASSWORD_WRONG;
    QThread *worker = QThread::create([&] { checked = check(name, password); });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    const QString okText = m_OKBtn->text();
    m_body->setEnabled(false);
    m_OKBtn->setText(Tr("Login.Checking..."));
    FitDialogButton(m_OKBtn);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_checking = true;
    worker->start();
    // Paints and timers go on; keys and clicks wait for the result.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    m_checking = false;
    QApplication::restoreOverrideCursor();
    m_OKBtn->setText(okText);
    FitDialogButton(m_OKBtn);
    m_body->setEnabled(true);
    return checked;
}

bool LoginDialog::SaveLoginKeys(const QString &name)
{
    const QString path = CAppPaths::GlobalConfigFile();
    {
        CIniSnapshot config(path);
        if (!config.IsValid())
            return false;
        QSettings &settings = config.Settings();
        settings.setValue(QStringLiteral("Login/User"), name);
        settings.setValue(QStringLiteral("Login/RemeberPW"), m_SaveBtn->isChecked());
        settings.setValue(QStringLiteral("Login/AutoLogin"), m_Autobtn->isChecked());
        if (!config.Commit(path, true))
            return false;
    }
    // A new token at every login; without the box, none at all.
    CDataCenter *store = CDataCenter::Instance();
    return (m_SaveBtn->isChecked() ? store->RememberLogin(name) : store->ForgetRememberedLogin(name))
        == USER_PASSWORD_OK;
}

void LoginDialog::onCancelClicked()
{
    reject();
}

void LoginDialog::onSaveClicked(bool checked)
{
    if (!checked)
        m_Autobtn->setChecked(false);
}

void LoginDialog::onAutologinClicked(bool checked)
{
    if (checked)
        m_SaveBtn->setChecked(true);
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_OKBtn->hasFocus())
            onOkClicked();
        else if (m_CancelBtn->hasFocus())
            reject();
    }
    // Not QDialog's: Escape does not close the login.
    QWidget::keyPressEvent(event);
}

void LoginDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dialogPos = pos();
    m_pressGlobalPos = event->globalPosition().toPoint();
    m_bDragging = event->position().y() < kDragRows;
    QWidget::mousePressEvent(event);
}

void LoginDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging)
        move(m_dialogPos + event->globalPosition().toPoint() - m_pressGlobalPos);
    QWidget::mouseMoveEvent(event);
}

void LoginDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void LoginDialog::closeEvent(QCloseEvent *event)
{
    if (m_checking) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LoginDialog::paintEvent(QPaintEvent *event)
{
    if (CGlobalAppData::Instance()->GetOEMType() == 2) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, QPixmap(CAppPaths::ResourcesDir() + QStringLiteral("/loginDlg_back.png")));
    }
    QDialog::paintEvent(event);
}
