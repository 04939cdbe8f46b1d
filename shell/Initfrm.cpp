#include "shell/Initfrm.h"

#include "shell/InstallEnv.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TInitForm::TInitForm(const QString &packageName, QWidget *owner)
    : TZelForm(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("InitForm"));
    setFixedSize(380, 250);
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    QString install;
    QPixmap picture;
    if (ReadSetting(QStringLiteral("InstallFolder"), &install)) {
        const QString file = install + QStringLiteral("/bmp/Splash.bmp");
        if (QFileInfo(file).isFile())
            picture.load(file);
    }
    if (!picture.isNull()) {
        label->setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        QFont f = label->font();
        f.setPointSize(f.pointSize() * 2);
        label->setFont(f);
        label->setText(packageName);
        label->setFrameShape(QFrame::Box);
    }
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label);
}
