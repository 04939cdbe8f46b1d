#pragma once
// TInitForm: the splash window shown while the program logs in.

#include "framework/ZelForm.h"

class TInitForm : public TZelForm
{
    Q_OBJECT

public:
    explicit TInitForm(const QString &packageName, QWidget *owner = nullptr);
};
