#pragma once

// The fixture of the tests that drive the converter window: one application
// object for the whole program, its error box recording what it would show,
// and before every test function a new converter window, shown and active.
// A test class derives from it; where a test needs more around a function it
// declares its own initTestCase, init, cleanup or cleanupTestCase and calls
// the one here from it.

#include "Unit1.h"
#include "WindowTestSupport.h"

#include <QObject>
#include <QTest>

#include <memory>

class TConverterWindowTest : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase() { StartRecordingApplication(FErrors); }
    void cleanupTestCase() { StopApplication(); }
    void init()
    {
        FErrors.clear();
        FForm = ShowConverterWindow();
        QVERIFY(FForm);
    }
    void cleanup() { FForm.reset(); }

protected:
    std::unique_ptr<TForm1> FForm;
    TRecordedErrors FErrors;
};
