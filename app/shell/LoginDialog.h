#pragma once

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>

class Ui_LoginDialog;

// The first window: user name and password, checked by the device store
// against the user's own account; remembers the user, a remembered-login
// secret (never the password) and the automatic-login choice in the global
// Config.ini, and can log the remembered user in without showing itself.
// GUI thread.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // newUserFolder: User/ was made by this run (the tree's lock made it),
    // which the dialog takes as a folder missing at the start.
    explicit LoginDialog(QWidget *parent = nullptr, bool newUserFolder = false);
    ~LoginDialog() override;

    // Automatic login when it is chosen, else (or when it fails) the modal
    // dialog. QDialog::Accepted for a logged-in user.
    int exec() override;
    void translation();

    // Checks a typed password (a USER_PASSWORD_* result); called on a thread
    // of its own. The store's check unless a test wraps it.
    using PasswordCheck = std::function<int(const QString &name, const QString &password)>;
    void SetPasswordCheck(PasswordCheck check) { m_passwordCheck = std::move(check); }

public slots:
    void onOkClicked();
    void onCancelClicked();
    void onSaveClicked(bool checked);
    void onAutologinClicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Not closed while a check runs: the check's answer would log in a
    // dialog already dismissed.
    void closeEvent(QCloseEvent *event) override;

private:
    void Warn(const char *key);
    void WarnText(const QString &text);
    // Names the files a login found damaged (reported after the one numbered
    // since) and the devices whose stored passwords it could not read.
    void WarnDamagedFiles(std::uint64_t since, const QStringList &unreadablePasswords);
    bool SaveLoginKeys(const QString &name);
    // The password check, away from the GUI thread: the dialog keeps painting
    // and shows that it is checking; input waits until the check is done.
    int CheckPasswordAway(const QString &name, const QString &password);

    std::unique_ptr<Ui_LoginDialog> m_ui;
    // The password field shows a placeholder for a remembered login until
    // the operator edits it.
    bool m_bRemembered = false;
    PasswordCheck m_passwordCheck;
    bool m_checking = false;
    bool m_bDragging = false;
    QPoint m_dialogPos;
    QPoint m_pressGlobalPos;
};
