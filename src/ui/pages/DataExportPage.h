#pragma once

#include "DataExportPageForm.h"
#include "MainPage.h"

// The data export page: a whole table shown and written as a spreadsheet.
class DataExportPage : public MainPage, public DataExportPageForm
{
    Q_OBJECT
public:
    explicit DataExportPage(QWidget* parent);
};
