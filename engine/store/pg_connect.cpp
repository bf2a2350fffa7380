// Connecting to a PostgreSQL server: the hostname forms, the connect
// timeout, and the statuses of a connection that fails.
#include <cctype>
#include <cstring>

#include "store/pg_link.h"

namespace crqx {
namespace store {
namespace {

constexpr const char* kUriPrefixes[] = {"postgresql://", "postgres://"};

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool is_uri(const std::string& text) {
    for (const char* prefix : kUriPrefixes)
        if (text.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

Status bad_hostname(const std::string& hostname, const std::string& why) {
    return Status::Error(HNETCN, "hostname '" + hostname + "' " + why +
                                     ": expected host[:port][/database] or a postgresql:// URI");
}

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// A URI may carry a password ("postgresql://user:secret@host"): the
// hostname as quoted in error texts has it masked.
std::string without_uri_password(const std::string& hostname) {
    size_t start = hostname.find("://");
    if (!is_uri(hostname) || start == std::string::npos) return hostname;
    start += 3;
    size_t at = hostname.find('@', start);
    size_t colon = hostname.find(':', start);
    if (at == std::string::npos || colon == std::string::npos || colon > at) return hostname;
    return hostname.substr(0, colon + 1) + "***" + hostname.substr(at);
}

std::string uri_password(const std::string& hostname) {
    std::string masked_form = without_uri_password(hostname);
    if (masked_form == hostname) return "";
    size_t colon = masked_form.find(":***@");
    size_t at = hostname.find('@', colon);
    return hostname.substr(colon + 1, at - colon - 1);
}

// Passwords shorter than this are not searched for in error texts: libpq
// never quotes a password, and masking every "a" would garble the text.
constexpr size_t kMaskedMin = 4;

// `text` with every occurrence of `secret` masked.
std::string masked(std::string text, const std::string& secret) {
    if (secret.size() < kMaskedMin) return text;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Overwrites a copy of the password before its memory is given back.
void wipe(std::string* text) {
    volatile char* p = text->data();
    for (size_t i = 0; i < text->size(); ++i) p[i] = '\0';
}

}  // namespace

Status connection_keywords(const std::string& hostname, std::vector<std::string>* keys,
                           std::vector<std::string>* values) {
    std::string text = trimmed(hostname);
    if (is_uri(text)) {
        keys->push_back("dbname");  // expanded by libpq into its parts
        values->push_back(text);
        return Status::OK();
    }
    std::string host = text, port, database;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        database = text.substr(slash + 1);
        host = text.substr(0, slash);
        if (database.empty()) return bad_hostname(text, "names an empty database");
    }
    size_t colon = host.rfind(':');
    bool bracketed = !host.empty() && host[0] == '[';
    if (bracketed) {  // an IPv6 address: [::1]:5432
        size_t close = host.find(']');
        if (close == std::string::npos) return bad_hostname(text, "has an unclosed '['");
        if (close + 1 < host.size() && host[close + 1] != ':')
            return bad_hostname(text, "has text after ']'");
        colon = close + 1 < host.size() ? close + 1 : std::string::npos;
    }
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (!all_digits(port) || port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535)
            return bad_hostname(text, "has a port that is not a number from 1 to 65535");
    }
    if (bracketed) host = host.substr(1, host.size() - 2);
    for (const auto& kv : {std::make_pair("host", host), std::make_pair("port", port),
                           std::make_pair("dbname", database)}) {
        if (kv.second.empty()) continue;
        keys->push_back(kv.first);
        values->push_back(kv.second);
    }
    return Status::OK();
}

Status connect_failure(PGconn* conn, const std::string& where) {
    std::string text = conn == nullptr ? "out of memory" : PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    std::string message = "cannot connect to the PostgreSQL server at '" + where + "': " + text;
    if (conn == nullptr) return Status::Error(HNOMEM, message);
    if (PQconnectionNeedsPassword(conn) || contains(text, "authentication failed") ||
        (contains(text, "role \"") && contains(text, "does not exist")) ||
        contains(text, "no pg_hba.conf entry"))
        return Status::Error(HBUSER, message);
    if (contains(text, "database \"") && contains(text, "does not exist"))
        return Status::Error(HRNEXI, message);
    return Status::Error(HNETCN, message);
}

Status PgLink::connect(const std::string& hostname, const std::string& user,
                       const std::string& password, const StoreOptions& options,
                       std::shared_ptr<PgLink>* out) {
    // Earlier keywords are the defaults that a URI's own settings override.
    std::vector<std::string> keys = {"connect_timeout", "application_name"};
    std::vector<std::string> values = {std::to_string(kConnectTimeoutSeconds), "crqx"};
    if (options.durability == Durability::Process) {
        // A commit then survives the client's crash, not the server's.
        keys.push_back("options");
        values.push_back("-c synchronous_commit=off");
    }
    CRQX_RETURN_IF_ERROR(connection_keywords(hostname, &keys, &values));
    if (!trimmed(user).empty()) keys.push_back("user"), values.push_back(trimmed(user));
    if (!password.empty()) keys.push_back("password"), values.push_back(password);
    std::vector<const char*> key_ptrs, value_ptrs;
    for (size_t i = 0; i < keys.size(); ++i) {
        key_ptrs.push_back(keys[i].c_str());
        value_ptrs.push_back(values[i].c_str());
    }
    key_ptrs.push_back(nullptr);
    value_ptrs.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(key_ptrs.data(), value_ptrs.data(), 1);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == "password") wipe(&values[i]);
    std::string where = without_uri_password(trimmed(hostname));
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        Status s = connect_failure(conn, where);
        PQfinish(conn);
        return Status::Error(s.code(),
                             masked(masked(s.message(), password), uri_password(hostname)));
    }
    std::shared_ptr<PgLink> link(new PgLink(conn));
    CRQX_RETURN_IF_ERROR(ensure_server_schema(*link));
    *out = std::move(link);
    return Status::OK();
}

}  // namespace store
}  // namespace crqx
