// CEdit over QLineEdit: its length limit.
#include "platform/ui/Edit.h"

#include <QLineEdit>

void CEdit::SetLimitText(UINT nMax)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) e->setMaxLength(nMax ? int(nMax) : 32767);
}
