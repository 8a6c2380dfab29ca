// Routing markers of analytics events. An event type opts into a service by deriving from the
// service's marker, directly or through a base class; the dispatcher reads the markers of the
// type named at the call site.
#pragma once

namespace Orvane {

struct IAppMetricaEvent {};  // the analytics service (AppMetricaManager)
struct IAppsFlyerEvent {};   // the attribution service; nothing subscribes
struct IFacebookEvent {};    // the social SDK; nothing subscribes
struct ITenjinEvent {};      // a further attribution service; nothing subscribes

}  // namespace Orvane
