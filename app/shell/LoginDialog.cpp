/*
 * Asks for a user name and password, has them checked by the data center and, on success, loads
 * that user's data, stores the login choices and accepts. The constructor fills the form from the
 * global configuration file, so that exec() can try an automatic login before the window is shown;
 * that attempt, the OK button and Enter all run onOkClicked. A remembered login is checked
 * directly, a typed password on a worker thread while a nested event loop keeps the window
 * painting. m_bRemembered chooses between the two and has to be false once the password field
 * holds typed text.
 */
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
#include "ui_LoginDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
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
// The frameless window has no title bar, so its top rows serve for dragging: a press at y 29
// starts a drag, one at y 30 does not.
constexpr int kDragRows = 30;
constexpr int kLeastCheckSide = 16;

} // namespace

LoginDialog::LoginDialog(QWidget *parent, bool newUserFolder) :
    QDialog(parent), m_ui(std::make_unique<Ui_LoginDialog>())
{
    setWindowFlags(Qt::FramelessWindowHint);
    m_ui->setupUi(this);
    m_ui->m_PswEdit->setMaxLength(kMaxUserPasswordChars);
    for (CPictureButton *button : {m_ui->m_OKBtn, m_ui->m_CancelBtn})
        button->setStyleSheet(DialogButtonStyleSheet(true));

    const QString users = CAppPaths::UserDir();
    // The flag is needed beside the test on disk, because a folder made earlier in this run exists
    // by now.
    if (newUserFolder || !QDir(users).exists()) {
        // The button stays disabled for the life of this dialog: the mkpath below does not enable
        // it, nor does CheckPasswordAway when it enables the surrounding widget again.
        m_ui->m_OKBtn->setEnabled(false);
        QDir().mkpath(users);
    }

    CGlobalAppData *app = CGlobalAppData::Instance();
    // In this variant paintEvent draws a picture as the background, so the window itself is
    // translucent and the controls get fixed places.
    if (app->GetOEMType() == 2) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_ui->widget->setGeometry(110, 50, 321, 231);
        m_ui->layoutWidget->setGeometry(100, 20, 211, 141);
        m_ui->layoutWidget_1->setGeometry(100, 160, 211, 21);
        m_ui->m_OKBtn->setGeometry(110, 190, 81, 31);
        m_ui->m_CancelBtn->setGeometry(220, 190, 81, 31);
        m_ui->widget->setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;}"));
        const QString back = QStringLiteral("CPictureButton{border: 0px; background-image:url(%1/buttons/Tarvo_login.png);}")
                                 .arg(CAppPaths::ResourcesDir());
        // Replaces the style sheet set in the loop above, so it has to come after that loop.
        m_ui->m_CancelBtn->setStyleSheet(back);
        m_ui->m_OKBtn->setStyleSheet(back);
    }

    CIniSnapshot config(CAppPaths::GlobalConfigFile());
    // Without a valid snapshot the form keeps its own defaults and m_bRemembered stays false, so a
    // password has to be typed.
    if (config.IsValid()) {
        QSettings &settings = config.Settings();
        setWindowTitle(settings.value(QStringLiteral("Basic/Title"), QStringLiteral("ZEB")).toString());
        m_ui->m_usrCombo->addItem(settings.value(QStringLiteral("Login/User")).toString());
        // The key's spelling has to match the one in SaveLoginKeys, or the stored choice is no
        // longer found.
        m_ui->m_SaveBtn->setChecked(settings.value(QStringLiteral("Login/RemeberPW")).toBool());
        m_ui->m_Autobtn->setChecked(settings.value(QStringLiteral("Login/AutoLogin")).toBool());
        if (m_ui->m_SaveBtn->isChecked() &&
            !settings.value(QStringLiteral("Login/PW")).toString().isEmpty()) {
            // Only the presence of a stored value matters here; the value itself is not put into
            // the field.
            m_ui->m_PswEdit->setText(kRememberedPlaceholder);
            m_bRemembered = true;
        }
    }
    setWindowIcon(QIcon(app->GetIconPath(QStringLiteral("IPC"), QStringLiteral("MainWnd"))));
    app->SetBtnPicState(m_ui->m_SaveBtn, QStringLiteral("Login_Operate_Chk"), CAppSkin::kPictureFile);
    app->SetBtnPicState(m_ui->m_Autobtn, QStringLiteral("Login_Operate_Chk"), CAppSkin::kPictureFile);
    // The check boxes are squares as tall as their captions' text, whatever
    // size the skin's picture has; the picture is scaled to them.
    const int checkSide = qMax(kLeastCheckSide, m_ui->m_lbSavePW->fontMetrics().height());
    for (CPictureButton *check : {m_ui->m_SaveBtn, m_ui->m_Autobtn}) {
        // Equal minimum and maximum fix the size whatever the layout does. A text height of 20
        // gives a side of 20, a height of 12 gives 16.
        check->setMinimumSize(checkSide, checkSide);
        check->setMaximumSize(checkSide, checkSide);
    }
    // Only ever grows the container: at the height of 21 set above, a side of 24 raises it to 24
    // and a side of 20 leaves it alone.
    if (m_ui->layoutWidget_1->height() < checkSide)
        m_ui->layoutWidget_1->resize(m_ui->layoutWidget_1->width(), checkSide);

    connect(m_ui->m_OKBtn, &QToolButton::clicked, this, &LoginDialog::onOkClicked);
    connect(m_ui->m_CancelBtn, &QToolButton::clicked, this, &LoginDialog::onCancelClicked);
    connect(m_ui->m_SaveBtn, &QToolButton::clicked, this, &LoginDialog::onSaveClicked);
    connect(m_ui->m_Autobtn, &QToolButton::clicked, this, &LoginDialog::onAutologinClicked);
    // Enter in the user name or the password logs in.
    connect(m_ui->m_PswEdit, &QLineEdit::returnPressed, this, &LoginDialog::onOkClicked);
    // lineEdit() is null while the combo box is not editable.
    if (QLineEdit *typed = m_ui->m_usrCombo->lineEdit())
        connect(typed, &QLineEdit::returnPressed, this, &LoginDialog::onOkClicked);
    // Any edit replaces the placeholder by what the operator types.
    connect(m_ui->m_PswEdit, &QLineEdit::textEdited, this, [this] { m_bRemembered = false; });
    // The remembered login belongs to the stored user, so another name drops the placeholder with
    // it. A password the operator has typed is kept, as the flag is already false then.
    connect(m_ui->m_usrCombo, &QComboBox::editTextChanged, this, [this] {
        if (m_bRemembered) {
            m_bRemembered = false;
            m_ui->m_PswEdit->clear();
        }
    });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A dialog 400 wide in an area 1920 wide goes to x 760. One larger than the area goes to
        // 0, so that its drag rows do not end up above the screen.
        move(qMax(0, (area.width() - width()) / 2), qMax(0, (area.height() - height()) / 2));
    }
    translation();
    m_ui->m_lbPort->hide();
    m_ui->m_portEdit->hide();
    // Limits typing to ASCII letters and digits, as the name selects the user's folder in
    // onOkClicked. The combo box is the validator's parent and deletes it.
    m_ui->m_usrCombo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), m_ui->m_usrCombo));
    m_ui->m_OKBtn->setFocus();
}

// Defined here, where Ui_LoginDialog is a complete type; unique_ptr needs that to delete the form.
LoginDialog::~LoginDialog() = default;

void LoginDialog::translation()
{
    m_ui->m_lbTitle->setText(
        CGlobalAppData::Instance()->GetOEMType() == 2 ? QString() : Tr("Login.Video Surveillance System"));
    m_ui->m_lbUserName->setText(Tr("Login.Username:"));
    m_ui->m_lbPassword->setText(Tr("Login.Password:"));
    m_ui->m_lbPort->setText(Tr("Port:"));
    m_ui->m_lbSavePW->setText(Tr("Login.Save"));
    m_ui->m_lbAuto->setText(Tr("Login.Auto"));
    m_ui->m_CancelBtn->setText(Tr("Login.Cancel"));
    m_ui->m_OKBtn->setText(Tr("Login.OK"));
    // The fit follows the change of text, as it does in CheckPasswordAway.
    FitDialogButton(m_ui->m_OKBtn);
    FitDialogButton(m_ui->m_CancelBtn);
}

int LoginDialog::exec()
{
    // Takes the same path as a click on OK. When it fails, onOkClicked has already shown the
    // reason and returned without accept(), so result() is not Accepted and the modal dialog
    // opens.
    if (m_ui->m_Autobtn->isChecked()) {
        onOkClicked();
        if (result() == QDialog::Accepted)
            return QDialog::Accepted;
    }
    return QDialog::exec();
}

// The key is translated here; callers mark it with QT_TR_NOOP so that the translation tools find
// it.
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
    // With both lists empty the box would have no text, so a general line pointing to the log
    // stands in for the file names.
    if (!lines.isEmpty() || unreadablePasswords.isEmpty()) {
        if (lines.isEmpty())
            lines << Tr("System.More files than can be listed; see the log");
        text = Tr("System.Some files could not be read and were left out of this session:") +
            QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }
    if (!unreadablePasswords.isEmpty()) {
        // The log names every one.
        constexpr int kNamesShown = 20;
        // Of 23 names the first 20 are shown, followed by the mark for more; exactly 20 are shown
        // without it.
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

// Each failure returns before accept(), which leaves the dialog open for another try. The order
// is: find the account file, check the password, load the user's data, warn of damage, store the
// choices, accept.
void LoginDialog::onOkClicked()
{
    if (!QDir(CAppPaths::UserDir()).exists()) {
        Warn(QT_TR_NOOP("Tip.Can't find the user!"));
        return;
    }
    const QString name = m_ui->m_usrCombo->currentText();
    const QString folder = CAppPaths::UserFolder(name);
    // The empty folder has to be caught first: a QDir made from an empty path means the current
    // directory, and the file would be looked for there.
    if (folder.isEmpty() || !QFile::exists(QDir(folder).filePath(QStringLiteral("userinfo.xml")))) {
        Warn(QT_TR_NOOP("Tip.Can't find the user!"));
        return;
    }

    // Read before the check, so that damage reported during the check or the load counts as this
    // login's and older reports stay out of the warning.
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    CDataCenter *store = CDataCenter::Instance();
    int load = LOGIN_LOAD_OK;
    int checked;
    if (m_bRemembered) {
        checked = store->VerifyRememberedLogin(name);
        if (checked == USER_PASSWORD_OK) {
            // ReadAllXmlInfo is given no name, so the user has to be set before it. For a typed
            // password LoginCheckedUser delivers the load result instead.
            if (store->SetUser(name))
                load = store->ReadAllXmlInfo();
            else
                checked = USER_NOT_FOUND;
        }
    } else {
        // Only the check runs on the worker; LoginCheckedUser follows on the GUI thread.
        checked = CheckPasswordAway(name, m_ui->m_PswEdit->text());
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
        // The password field is left as it is, since typing it again would not help.
        return;
    }
    if (checked != USER_PASSWORD_OK) {
        Warn(QT_TR_NOOP("Tip.The password error!"));
        // The operator types the password again; the name stays.
        m_bRemembered = false;
        m_ui->m_PswEdit->clear();
        m_ui->m_PswEdit->setFocus();
        return;
    }
    // The load result is a set of flags, so one login can show both warnings. Neither stops it.
    if (load & LOGIN_LOAD_DATABASE_ERROR)
        Warn(QT_TR_NOOP("System.Database Error"));
    if (load & (LOGIN_LOAD_FILES_DAMAGED | LOGIN_LOAD_PASSWORDS_UNREADABLE))
        WarnDamagedFiles(reportedBefore, store->DevicesWithUnreadablePasswords());
    // The result is not used: a login counts even when its choices could not be stored.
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
    // Counts as a refusal until the worker has written its answer. It is read only after wait(),
    // so it needs no lock.
    int checked = USER_PASSWORD_WRONG;
    // The lambda refers to this method's locals and arguments, which is sound only because the
    // method does not return before wait().
    QThread *worker = QThread::create([&] { checked = check(name, password); });
    QEventLoop loop;
    // Queued, so that a check which ends before loop.exec() starts is not lost: the quit waits in
    // the event queue until the loop runs.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    const QString okText = m_ui->m_OKBtn->text();
    m_ui->widget->setEnabled(false);
    m_ui->m_OKBtn->setText(Tr("Login.Checking..."));
    FitDialogButton(m_ui->m_OKBtn);
    // Qt keeps override cursors on a stack, so this needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Makes closeEvent refuse: a close request is no user input to the event loop and can still
    // arrive during the check.
    m_checking = true;
    worker->start();
    // Paints and timers go on; keys and clicks wait for the result.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is sent while the thread is still winding down, and a QThread must not be deleted
    // before it has ended.
    worker->wait();
    delete worker;
    m_checking = false;
    QApplication::restoreOverrideCursor();
    m_ui->m_OKBtn->setText(okText);
    FitDialogButton(m_ui->m_OKBtn);
    m_ui->widget->setEnabled(true);
    return checked;
}

bool LoginDialog::SaveLoginKeys(const QString &name)
{
    const QString path = CAppPaths::GlobalConfigFile();
    {
        // The block ends the snapshot before the store is asked to change the remembered login. If
        // the file cannot be read or committed, the method returns early and the remembered login
        // stays as it was.
        CIniSnapshot config(path);
        if (!config.IsValid())
            return false;
        QSettings &settings = config.Settings();
        settings.setValue(QStringLiteral("Login/User"), name);
        settings.setValue(QStringLiteral("Login/RemeberPW"), m_ui->m_SaveBtn->isChecked());
        settings.setValue(QStringLiteral("Login/AutoLogin"), m_ui->m_Autobtn->isChecked());
        if (!config.Commit(path, true))
            return false;
    }
    // A new token at every login; without the box, none at all.
    CDataCenter *store = CDataCenter::Instance();
    return (m_ui->m_SaveBtn->isChecked() ? store->RememberLogin(name) : store->ForgetRememberedLogin(name)) ==
        USER_PASSWORD_OK;
}

void LoginDialog::onCancelClicked()
{
    reject();
}

void LoginDialog::onSaveClicked(bool checked)
{
    // An automatic login relies on a remembered one, so the two boxes are kept consistent here and
    // in onAutologinClicked. setChecked() sends no clicked signal, so the slots do not set each
    // other off.
    if (!checked)
        m_ui->m_Autobtn->setChecked(false);
}

void LoginDialog::onAutologinClicked(bool checked)
{
    if (checked)
        m_ui->m_SaveBtn->setChecked(true);
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus elsewhere Enter does nothing here; the edit fields act through
        // returnPressed.
        if (m_ui->m_OKBtn->hasFocus())
            onOkClicked();
        else if (m_ui->m_CancelBtn->hasFocus())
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
    // Measured from the press, not from the last move, so no error adds up. Pressed at (150, 60)
    // with the dialog at (100, 50), a pointer at (170, 65) puts the dialog at (120, 55).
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
        // The block ends this painter before the base class paints.
        QPainter painter(this);
        painter.drawPixmap(0, 0, QPixmap(CAppPaths::ResourcesDir() + QStringLiteral("/loginDlg_back.png")));
    }
    QDialog::paintEvent(event);
}
