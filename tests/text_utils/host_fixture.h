// A test host whose main window, editors and document model serve the routines linked into the test.
#pragma once
#include "test_host.h"
#include "host_documents.h"
#include "host_utils/host_exports.h"
#include <gtest/gtest.h>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
        documents = &hostUseDocuments();
        SetFocus(host.editorMain);
    }
    void TearDown() override
    {
        hostStopUsingDocuments();
        hostDestroyWindow();
    }

    HostDocuments* documents = nullptr;
};
