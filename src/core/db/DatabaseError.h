#pragma once

#include <QString>

#include <stdexcept>

namespace lumidex {

// An SQLite failure: primary and extended result codes plus SQLite's message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, int extendedCode, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code), m_extendedCode(extendedCode) {}
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// Refusal of an insert by the integrity check; nothing was written.
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A read expected exactly one row and got none or several.
class RowCountError : public std::runtime_error {
public:
    explicit RowCountError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The live database file cannot be opened or fails SQLite's quick check:
// nothing is read from it or written to it until it is replaced.
class DatabaseDamagedError : public std::runtime_error {
public:
    explicit DatabaseDamagedError(const QString& reason)
        : std::runtime_error(("the card database is damaged: " + reason).toStdString()) {}
};

// A statement was issued from a thread other than the database's own.
class WrongThreadError : public std::logic_error {
public:
    WrongThreadError() : std::logic_error("database statement outside the database thread") {}
};

}  // namespace lumidex
