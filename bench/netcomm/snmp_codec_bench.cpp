// Encoding and decoding a 20-variable SNMPv1 message with netcomm's codec and with net-snmp's
// (snmp_pdu_build, snmp_pdu_parse), the two taking turns within each iteration so that both
// see the same machine state; the counters give each side's time and the ratio peer/ours.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <chrono>
#include <string>
#include <vector>

#include "SNMPWrapper.h"

namespace {

constexpr int kVariables = 20;
using Clock = std::chrono::steady_clock;

struct Variables {
    std::vector<std::string> oids;
    std::vector<std::string> texts;
    std::vector<const char*> oidPointers;
    std::vector<uint8_t> types;
    std::vector<const void*> values;
    std::vector<int> lengths;
    Variables() {
        for (int i = 0; i < kVariables; ++i) {
            oids.push_back("1.3.6.1.4.1.32473.8.51.10.2.1." + std::to_string(i + 1) + ".2.22521000");
            texts.push_back("value of variable " + std::to_string(i));
        }
        for (int i = 0; i < kVariables; ++i) {
            oidPointers.push_back(oids[size_t(i)].c_str());
            const bool text = i % 2 == 0;
            types.push_back(text ? snmp::kOctetString : snmp::kInteger);
            values.push_back(text ? static_cast<const void*>(texts[size_t(i)].c_str())
                                  : reinterpret_cast<const void*>(intptr_t(100000 + i)));
            lengths.push_back(text ? int(texts[size_t(i)].size()) : 4);
        }
        oidPointers.push_back(nullptr);
    }
};

netsnmp_pdu* PeerPdu(const Variables& v, int command) {
    netsnmp_pdu* pdu = snmp_pdu_create(command);
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = 4242;
    pdu->errstat = 0;
    pdu->errindex = 0;
    for (int i = 0; i < kVariables; ++i) {
        oid name[MAX_OID_LEN];
        size_t n = 0;
        const char* p = v.oids[size_t(i)].c_str();
        while (*p) {
            char* end = nullptr;
            name[n++] = std::strtoul(p, &end, 10);
            p = *end == '.' ? end + 1 : end;
        }
        if (v.types[size_t(i)] == snmp::kOctetString)
            snmp_pdu_add_variable(pdu, name, n, ASN_OCTET_STR, v.texts[size_t(i)].data(), v.texts[size_t(i)].size());
        else {
            long number = 100000 + i;
            snmp_pdu_add_variable(pdu, name, n, ASN_INTEGER, &number, sizeof number);
        }
    }
    return pdu;
}

// The same variables as a whole v1 GetResponse message, net-snmp's encoding under the header.
std::vector<uint8_t> Response(const Variables& v) {
    netsnmp_pdu* pdu = PeerPdu(v, SNMP_MSG_RESPONSE);
    std::vector<u_char> body(8192);
    size_t room = body.size();
    snmp_pdu_build(pdu, body.data(), &room);
    snmp_free_pdu(pdu);
    const size_t pduBytes = body.size() - room;
    std::vector<uint8_t> inner = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c'};
    inner.insert(inner.end(), body.begin(), body.begin() + std::ptrdiff_t(pduBytes));
    std::vector<uint8_t> message = {0x30, 0x82, uint8_t(inner.size() >> 8), uint8_t(inner.size())};
    message.insert(message.end(), inner.begin(), inner.end());
    return message;
}

void Report(benchmark::State& state, double oursNs, double peerNs) {
    const double n = double(state.iterations());
    state.counters["ours_us"] = oursNs / n / 1000;
    state.counters["peer_us"] = peerNs / n / 1000;
    state.counters["peer/ours"] = oursNs > 0 ? peerNs / oursNs : 0;
}

void BM_Encode20Variables(benchmark::State& state) {
    const Variables v;
    CSNMPWrapper codec;
    std::vector<uint8_t> ours(8192);
    std::vector<u_char> peer(8192);
    double oursNs = 0, peerNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const int n = codec.BuildSetRequestMulti(ours.data(), ours.size(), "private", v.oidPointers.data(),
                                                 v.types.data(), v.values.data(), v.lengths.data(), 4242);
        benchmark::DoNotOptimize(n);
        auto t1 = Clock::now();
        netsnmp_pdu* pdu = PeerPdu(v, SNMP_MSG_SET);
        auto t2 = Clock::now();  // the PDU's making is not the encoding
        size_t room = peer.size();
        benchmark::DoNotOptimize(snmp_pdu_build(pdu, peer.data(), &room));
        auto t3 = Clock::now();
        snmp_free_pdu(pdu);
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        peerNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    Report(state, oursNs, peerNs);
}

void BM_Decode20Variables(benchmark::State& state) {
    const Variables v;
    const std::vector<uint8_t> message = Response(v);
    double oursNs = 0, peerNs = 0;
    std::vector<u_char> copy(message.begin(), message.end());
    snmp::Response check;
    if (!snmp::DecodeResponse(message.data(), message.size(), check) || check.variables.size() != kVariables) {
        std::string hex;
        char two[4];
        for (size_t i = 0; i < message.size() && i < 48; ++i) std::snprintf(two, sizeof two, "%02X ", message[i]), hex += two;
        state.SkipWithError(("the message does not decode: " + hex).c_str());
        return;
    }
    for (auto _ : state) {
        auto t0 = Clock::now();
        snmp::Response response;
        benchmark::DoNotOptimize(snmp::DecodeResponse(message.data(), message.size(), response));
        auto t1 = Clock::now();
        size_t length = copy.size();
        u_char community[64];
        size_t communityLength = sizeof community;
        long version = 0;
        u_char* data = snmp_comstr_parse(copy.data(), &length, community, &communityLength, &version);
        netsnmp_pdu pdu{};
        pdu.version = version;
        benchmark::DoNotOptimize(snmp_pdu_parse(&pdu, data, &length));
        auto t2 = Clock::now();
        snmp_free_varbind(pdu.variables);
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        peerNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    Report(state, oursNs, peerNs);
}

BENCHMARK(BM_Encode20Variables);
BENCHMARK(BM_Decode20Variables);

}  // namespace

BENCHMARK_MAIN();
