// A cell surface that prints nothing: it keeps every text with its page and position,
// and refuses the steps a test tells it to refuse.
#pragma once

#include "print/print_surface.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingSurface final : public print::PrintSurface {
public:
    struct Placed {
        int page;
        double x;
        double y;
        QString text;
    };

    explicit RecordingSurface(double lineHeight)
        : m_lineHeight(lineHeight) {}

    int refuseText = 0;    // the n-th text (from 1) is refused; 0: none
    int refuseNewPage = 0; // the n-th new page (from 1) is refused; 0: none
    bool refuseEndDoc = false;

    QList<Placed> texts;
    QStringList events; // "end" for every EndDoc, "abort" for every Abort
    int pageCount() const { return m_page + 1; }
    double lineHeight() const { return m_lineHeight; }

    void SetX(double x) override { m_x = x; }
    void SetY(double y) override { m_y = y; }
    double Y() const override { return m_y; }
    bool PrintText(const QString &text) override {
        if (++m_textsAsked == refuseText)
            return false;
        texts.append({m_page, m_x, m_y, text});
        return EmptyLine();
    }
    bool EmptyLine() override {
        m_x = 0;
        m_y += m_lineHeight;
        return true;
    }
    bool NewPage() override {
        if (++m_pagesAsked == refuseNewPage)
            return false;
        ++m_page;
        m_x = 0;
        m_y = 0;
        return true;
    }
    bool EndDoc() override {
        events.append(QStringLiteral("end"));
        return !refuseEndDoc;
    }
    void Abort() override { events.append(QStringLiteral("abort")); }

private:
    double m_lineHeight;
    double m_x = 0;
    double m_y = 0;
    int m_page = 0;
    int m_textsAsked = 0;
    int m_pagesAsked = 0;
};
