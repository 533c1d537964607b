#pragma once

// The tests make their certificates with the maker the content server program uses.
#include "tools/certificates/CertificateMaker.h"

namespace testsupport {

using tools::certificates::CertificateChain;
using tools::certificates::CertificateRequest;
using tools::certificates::ChainRequest;
using tools::certificates::MadeCertificate;
using tools::certificates::makeCertificate;
using tools::certificates::makeChain;
using tools::certificates::useServerChain;

} // namespace testsupport
