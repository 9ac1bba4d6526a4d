# The areas of src/core and the areas of src/core each one includes, read by the check
# tests/layer_areas.cmake (ctest: core_area_includes). An area is a folder under src/core/ with
# its sub-folders; every folder is one. The check refuses an include of another area's header
# ("core/<other>/...") that its area does not name here, a folder that is not declared, and two
# areas that name each other: one of them holds what both need, or the shared piece moves to a
# lower area (common, money, ...).
#
# A new area: its folder and one line, naming the areas it includes:
#     vexlo_area(<area> USES <area> ...)
# The layers below (base, local_core) need no naming. All areas build into vexlo_core.
vexlo_area(admin)
vexlo_area(agri USES common money)
vexlo_area(auth USES docstore)
vexlo_area(catalogue USES common docstore money)
vexlo_area(checkout USES catalogue common membership money sale)
vexlo_area(common)
vexlo_area(counter USES catalogue common holds membership money sale shop staff)
vexlo_area(display USES catalogue docstore sale)
vexlo_area(docstore)
vexlo_area(documents USES common)
vexlo_area(holds USES catalogue checkout common money render sale)
vexlo_area(kitchen USES catalogue common docstore sale tables)
vexlo_area(membership USES common money)
vexlo_area(menu)
vexlo_area(money USES common tax)
vexlo_area(onboarding USES catalogue)
vexlo_area(online USES catalogue common money sale storefront)
vexlo_area(print USES common counter docstore kitchen money online render sale shift shop tables)
vexlo_area(purchasing USES catalogue common money)
vexlo_area(render USES catalogue common money online rent sale shift shop tables tax tickets)
vexlo_area(rent USES common tables)
vexlo_area(reports USES catalogue common money sale tables)
vexlo_area(rewards USES membership)
vexlo_area(sale USES catalogue common money)
vexlo_area(sheet USES catalogue money)
vexlo_area(shift USES common money)
vexlo_area(shop USES common)
vexlo_area(shopconfig USES catalogue common counter holds money render shop tables)
vexlo_area(staff)
vexlo_area(stock USES catalogue common docstore money shop staff)
vexlo_area(storefront USES catalogue common money render)
vexlo_area(tables USES common docstore money sale)
vexlo_area(tax USES common sale)
vexlo_area(tickets USES tables)
