#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

// The "&Ok" (default) and "&Cancel" buttons, named btnOk and btnCancel, at the right of a
// row the caller adds below the window's controls.
QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);
