#include "screens/connections/computer_appearance.h"

#include "platform/device.h"

namespace zerb {
namespace {

struct Pictures {
  const char* phoneRow;
  const char* tabletRow;
  const char* summary;
};

// Indexed by ConnectionKind.
constexpr const char* kTitles[] = {"Remote Desktop (RDP)", "VMware View", "Remote Shadowing (VNC)"};
constexpr const char* kLogos[] = {"RDPBarLogo.png", "VMWareViewBarLogo.png", "VNCBarLogo.png"};
constexpr Pictures kSaved[] = {
    {"rdp_icon.png", "ipad_icon_listRDP.png", "ipad_icon_mainRDP.png"},
    {"VDMClient_Icon.png", "ipad_icon_listVMware.png", "ipad_icon_mainVMware.png"},
    {"vnc_icon.png", "ipad_icon_listVNC.png", "ipad_icon_mainVNC.png"},
};

struct DiscoveredPictures {
  Pictures online;
  Pictures offline;
  Pictures inUse;
};

constexpr DiscoveredPictures kDiscoveredRdp = {
    {"quennet_rdp_online.png", "ipad_icon_listautoRDP.png", "ipad_icon_mainautoRDP.png"},
    {"quennet_rdp_offline.png", "ipad_icon_listautoRDPNA.png", "ipad_icon_mainautoRDPNA.png"},
    {"quennet_rdp_busy.png", "ipad_icon_listautoRDP.png", "ipad_icon_mainautoRDP.png"},
};
constexpr DiscoveredPictures kDiscoveredVnc = {
    {"quennet_vnc_online.png", "ipad_icon_listautoVNC.png", "ipad_icon_mainautoVNC.png"},
    {"quennet_vnc_offline.png", "ipad_icon_lsitautoVNCNA.png", "ipad_icon_mainautoVNCNA.png"},
    {"quennet_vnc_busy.png", "ipad_icon_listautoVNC.png", "ipad_icon_mainautoVNC.png"},
};

const Pictures& picturesOf(const UserConnectionEntry& entry) {
  if (!entry.isDiscovered()) return kSaved[static_cast<int>(entry.kind())];
  const auto& pictures = entry.kind() == ConnectionKind::Vnc ? kDiscoveredVnc : kDiscoveredRdp;
  if (!entry.clientElsewhere().isEmpty()) return pictures.inUse;
  return entry.isOffline() ? pictures.offline : pictures.online;
}

}  // namespace

QString kindTitle(ConnectionKind kind) {
  return kTitles[static_cast<int>(kind)];
}

ui::Image kindLogo(ConnectionKind kind) {
  return ui::Image::named(QString(platform::isTablet() ? "iPad-" : "") +
                          kLogos[static_cast<int>(kind)]);
}

ui::Image listIcon(const UserConnectionEntry& entry) {
  const Pictures& pictures = picturesOf(entry);
  return ui::Image::named(platform::isTablet() ? pictures.tabletRow : pictures.phoneRow);
}

ui::Image summaryPicture(const UserConnectionEntry& entry) {
  return ui::Image::named(picturesOf(entry).summary);
}

QString inUseText(const UserConnectionEntry& entry) {
  const QString client = entry.clientElsewhere();
  return client.isEmpty() ? QString() : "In use by " + client;
}

}  // namespace zerb
